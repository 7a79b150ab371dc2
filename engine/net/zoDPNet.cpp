/*
 * Wraps DirectPlay addresses, the client object and the list of hosts that answered. DirectPlay
 * results pass through Stored, so the engine's last result follows the calls; setup and connection
 * calls go on to Check, which throws, while queries return false. A DPClient is initialised first,
 * then enumerates and connects with one address for the host and one for the device, and is closed
 * once. The server list works without the client and is fed and aged by its caller.
 */
#include "engine/net/zoDPNet.h"

#include "base/xException.h"
#include "engine/frame/zoDXException.h"
#include "engine/net/zoNetLog.h"

namespace zo {

namespace {

// Every call's result is the engine's last result, whether it is tested or not.
pf::dplay::HRESULT Stored(pf::dplay::HRESULT result)
{
    SetLastDXResult(result);
    return result;
}

// Pending counts as success, since an asynchronous call finishes later and reports through the
// message handler.
bool Failed(pf::dplay::HRESULT result) { return result != pf::dplay::kOk && result != pf::dplay::kPending; }

void Check(pf::dplay::HRESULT result, const std::u16string& text)
{
    if (Failed(Stored(result)))
        throw DXException(text, result);
}

// Where the wrappers fail without a text of their own, the text is the place.
std::u16string Here(int32_t line) { return x::LocatedErrorText(u"zoDPNet", line); }

} // namespace

DPAddress::DPAddress() : address_(std::make_shared<pf::dplay::Address>()) {}

DPAddress::DPAddress(std::shared_ptr<pf::dplay::Address> existing) : address_(std::move(existing))
{
    // A null address fails like a DirectPlay call: the invalid-parameter result is stored, then
    // thrown.
    if (!address_)
        Check(pf::dplay::kErrInvalidParam, u"DPAddress::DPAddress() - ");
}

void DPAddress::SetServiceProvider(const pf::dplay::Guid& provider)
{
    Check(address_->SetSP(provider), u"DPAddress::SetSP() - ");
}

void DPAddress::SetServiceProvider(int32_t index)
{
    static const pf::dplay::Guid* const providers[] = {&pf::dplay::kProviderTcpIp, &pf::dplay::kProviderIpx,
                                                       &pf::dplay::kProviderModem, &pf::dplay::kProviderSerial};
    // The table has four entries, so 0 to 3 pass: 2 picks the modem provider, 4 throws before the
    // table is read.
    if (index < 0 || index > 3)
        throw x::Exception(u"DPAddress::SetSP() - unknown service provider");
    SetServiceProvider(*providers[index]);
}

void DPAddress::SetDevice(const pf::dplay::Guid& device)
{
    Check(address_->SetDevice(device), Here(__LINE__));
}

void DPAddress::Add(const char16_t* name, const pf::dplay::Address::Component& value)
{
    Check(address_->AddComponent(name, value), Here(__LINE__));
}

void DPAddress::SetPort(int32_t port) { Add(u"port", static_cast<uint32_t>(port)); }
void DPAddress::SetHostName(const std::u16string& host) { Add(u"hostname", host); }
void DPAddress::SetPhoneNumber(const std::u16string& number) { Add(u"phonenumber", number); }
void DPAddress::SetBaud(int32_t baud) { Add(u"baud", static_cast<uint32_t>(baud)); }
void DPAddress::SetFlowControl(const std::u16string& text) { Add(u"flowcontrol", text); }
void DPAddress::SetParity(const std::u16string& text) { Add(u"parity", text); }
void DPAddress::SetStopBits(const std::u16string& text) { Add(u"stopbits", text); }

bool DPAddress::GetServiceProvider(pf::dplay::Guid& provider) const
{
    return Stored(address_->GetSP(provider)) == pf::dplay::kOk;
}

DPClient::DPClient() = default;

DPClient::~DPClient()
{
    // An exception leaving a destructor would end the program, so a failed close is swallowed
    // here; call Close directly to see it.
    try {
        Close();
    } catch (const x::Exception&) {
    }
}

void DPClient::Initialize(void* context, pf::dplay::MessageHandler handler)
{
    Check(client_.Initialize(context, handler, 0), Here(__LINE__));
}

void DPClient::EnumHosts(const pf::dplay::Guid& application, DPAddress& host, DPAddress& device)
{
    pf::dplay::ApplicationDesc desc;
    desc.application = application;
    Check(client_.EnumHosts(desc, host.Get(), device.Get(), pf::dplay::kInfinite, 0, pf::dplay::kInfinite,
                            &enumHandle_, 0),
          Here(__LINE__));
    // Set only after Check has passed, so Close does not cancel an enumeration that never started.
    enumerating_ = true;
}

void DPClient::Connect(const pf::dplay::Guid& application, DPAddress& host, DPAddress& device,
                       pf::dplay::Handle& handle)
{
    // Cancels a connect still under way before starting the new one. The result is only stored, so
    // having nothing to cancel does not stop the call.
    Stored(client_.CancelAsyncOperation(0, pf::dplay::kCancelConnect));
    pf::dplay::ApplicationDesc desc;
    desc.application = application;
    Check(client_.Connect(desc, host.Get(), device.Get(), &handle, 0), Here(__LINE__));
}

void DPClient::Send(const x::mStream& stream, uint32_t flags)
{
    const pf::dplay::HRESULT result = Stored(client_.Send(stream.buffer, stream.size, 0, &sendHandle_, flags));
    if (Failed(result))
        NetLog(u"^1DPClient::Send() - " + GetHResultText(result) + u"\n");
}

bool DPClient::GetConnectionInfo(pf::dplay::ConnectionInfo& info)
{
    info = {};
    return Stored(client_.GetConnectionInfo(&info, 0)) == pf::dplay::kOk;
}

bool DPClient::GetServiceProviderCaps(const pf::dplay::Guid& provider, pf::dplay::ProviderCaps& caps)
{
    caps = {};
    return Stored(client_.GetSPCaps(provider, &caps, 0)) == pf::dplay::kOk;
}

bool DPClient::GetApplicationDesc(pf::dplay::ApplicationDesc& desc)
{
    uint32_t size = 0;
    // The first call passes no buffer and only asks for the size, so too-small is the expected
    // answer; any other result, success included, returns false.
    if (Stored(client_.GetApplicationDesc(nullptr, &size, 0)) != pf::dplay::kErrBufferTooSmall)
        return false;
    desc = {};
    return Stored(client_.GetApplicationDesc(&desc, &size, 0)) == pf::dplay::kOk;
}

void DPClient::Close()
{
    if (closed_)
        return;
    // Set before the calls below, so a close that throws is not tried again by the destructor.
    closed_ = true;
    if (enumerating_) {
        Stored(client_.CancelAsyncOperation(enumHandle_, pf::dplay::kCancelEnum));
        enumerating_ = false;
    }
    Stored(client_.CancelAsyncOperation(0, pf::dplay::kCancelAllOperations));
    Check(client_.Close(0), Here(__LINE__));
}

void DPServerList::Add(const DPServerInfo& info)
{
    if (info.applicationText != filter_)
        return;
    for (const x::H<DPServerInfo>& entry : servers_) {
        // A known instance is refreshed in place and keeps its object. The valid flag is not
        // copied: an entry added with it false is never matched here and goes at the next
        // RemoveExpired.
        if (entry->valid && entry->instance == info.instance) {
            entry->sessionName = info.sessionName;
            entry->applicationText = info.applicationText;
            entry->latency = info.latency;
            entry->maxPlayers = info.maxPlayers;
            entry->currentPlayers = info.currentPlayers;
            entry->expiry = info.expiry;
            entry->senderAddress = info.senderAddress;
            entry->deviceAddress = info.deviceAddress;
            return;
        }
    }
    x::H<DPServerInfo> copy = new DPServerInfo(info);
    servers_.push_back(copy);
}

void DPServerList::RemoveExpired(uint32_t now)
{
    // The signed difference survives the tick count's wrap: with expiry 16 and now 0xFFFFFFF0 it
    // is -32 and the host stays; at now 16 it is 0 and the host goes. An expiry must lie less than
    // 2^31 ms ahead, about 24 days.
    for (const x::H<DPServerInfo>& entry : servers_)
        if (entry->valid && static_cast<int32_t>(now - entry->expiry) >= 0)
            entry->valid = false;
    std::erase_if(servers_, [](const x::H<DPServerInfo>& entry) { return !entry->valid; });
}

} // namespace zo

/*
 * Finds, joins and talks to a game session over DirectPlay. Init creates the client and starts the
 * search for hosts; what the provider reports then reaches EngineDirectPlayHandler, which works
 * under NetLock. Received data become messages for the owner's queue, while connection and host
 * reports are also kept in events_ until Update applies them to the server list and the connected
 * flag. A null client_ means closed or failed, and the methods that need it then do nothing.
 */
#include "engine/net/zoCustomDPClient.h"

#include "base/xClock.h"
#include "base/xException.h"
#include "base/xStr.h"
#include "engine/net/zoMessageRegistry.h"
#include "engine/net/zoNetLock.h"
#include "engine/net/zoNetLog.h"
#include "engine/net/zoSystemMessages.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "platform/dplay/pfDirectPlayWire.h"
#include "platform/os/pfAsciiCase.h"
#include "platform/os/pfLittleEndian.h"
#include "script/console/zoConsoleValues.h"
#include "script/console/zoVarTable.h"

#include <atomic>

namespace zo {

namespace {

// Init reads this when it initialises its client, so a handler set later takes effect at the next
// Init.
std::atomic<pf::dplay::MessageHandler> handler{&EngineDirectPlayHandler};

// Owns the new message for the length of the call: if neither the hook nor the queue keeps a
// reference, it is destroyed on return.
void PostNew(Client& client, NetMsg::Message* message)
{
    x::H<NetMsg::Message> keep(message);
    client.Post(message);
}

// The application text: the reserved data as a zero-terminated UTF-16 text, never read
// past the data's own size.
std::u16string ApplicationText(const std::vector<uint8_t>& data)
{
    std::u16string text;
    // Testing i + 1 leaves out an odd last byte and copes with empty data: five bytes give at most
    // two characters.
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(pf::ReadLe16(data.data() + i));
        if (unit == 0)
            break;
        text += unit;
    }
    return text;
}

// Without an address nothing is set, not even the port. A port of zero or below leaves the host's
// port as it was.
void ConfigureTcpIp(const ConsoleValues& values, DPAddress& host)
{
    const std::u16string ip = values.Text(u"net:ipAddress").value_or(u"");
    if (ip.empty())
        return;
    host.SetHostName(ip);
    if (const auto port = values.Text(u"net:port"); port && x::ToInt(*port) > 0)
        host.SetPort(x::ToInt(*port));
}

// Needs no address: the port is set whenever the variable has a text.
void ConfigureIpx(const ConsoleValues& values, DPAddress& host)
{
    if (const auto port = values.Text(u"net:port"))
        host.SetPort(x::ToInt(*port));
}

void ConfigureModem(const ConsoleValues& values, DPAddress& host)
{
    if (const auto phone = values.Text(u"net:phone"))
        host.SetPhoneNumber(*phone);
}

// The serial device spells a console choice in capitals and without its slash:
// "xon/xoff" is "XONXOFF".
std::u16string DeviceSpelling(const std::u16string& choice)
{
    std::u16string out;
    for (char16_t c : choice)
        if (c != u'/')
            out += pf::AsciiUpper(c);
    return out;
}

// One serial setting: the console variable whose choice it takes, the error for an index
// that variable's row does not list, and how the chosen value goes onto the host address.
struct SerialSetting {
    const char16_t* variable;
    const char16_t* unknown;
    void (*apply)(DPAddress& host, const std::u16string& choice);
};

// Applied from top to bottom. The baud rate goes in as a number, stop bits as the choice's own
// text, and parity and flow control in the device's spelling.
const SerialSetting kSerialSettings[] = {
    {u"com:baudRate", u"CustomDPServer::Init() - unknown com baud rate",
     [](DPAddress& host, const std::u16string& choice) { host.SetBaud(x::ToInt(choice)); }},
    {u"com:stopBits", u"CustomDPServer::Init() - unknown com stop bits",
     [](DPAddress& host, const std::u16string& choice) { host.SetStopBits(choice); }},
    {u"com:parity", u"CustomDPServer::Init() - unknown com parity",
     [](DPAddress& host, const std::u16string& choice) { host.SetParity(DeviceSpelling(choice)); }},
    {u"com:flowControl", u"CustomDPServer::Init() - unknown com flow control",
     [](DPAddress& host, const std::u16string& choice) { host.SetFlowControl(DeviceSpelling(choice)); }},
};

// No serial device can be listed here (the serial provider is not available on this
// platform), so, as in a program that never lists them, none is set.
void ConfigureSerial(const ConsoleValues& values, DPAddress& host)
{
    for (const SerialSetting& setting : kSerialSettings) {
        // A variable without a choice is skipped and leaves that part of the address alone.
        const std::optional<int> index = values.ChoiceIndex(setting.variable);
        if (!index)
            continue;
        const VarRow* row = FindSavedVar(setting.variable);
        const std::vector<std::u16string> choices = row ? SplitValues(row->values) : std::vector<std::u16string>{};
        // With three choices, indexes 0 to 2 pass and 3 throws. A variable without a row has an
        // empty list, so every index is refused. The exception ends in Init's catch, which logs it
        // and drops the client.
        if (*index < 0 || static_cast<size_t>(*index) >= choices.size())
            throw x::Exception(setting.unknown);
        setting.apply(host, choices[static_cast<size_t>(*index)]);
    }
}

// The service providers by their "net:provider" text, with what each sets on the host.
struct Provider {
    const char16_t* name;
    // Goes to SetServiceProvider for both the host and the device address, so the two name the
    // same provider.
    int32_t index;
    void (*configure)(const ConsoleValues& values, DPAddress& host);
};

const Provider kProviders[] = {
    {u"TCPIP", 0, &ConfigureTcpIp},
    {u"IPX", 1, &ConfigureIpx},
    {u"Modem", 2, &ConfigureModem},
    {u"Serial", 3, &ConfigureSerial},
};

// The match is exact, capitals included: "tcpip" finds nothing, and Init then fails.
const Provider* FindProvider(const std::u16string& name)
{
    for (const Provider& provider : kProviders)
        if (name == provider.name)
            return &provider;
    return nullptr;
}

// ConnectionReport pairs labels and counters by position, so the order must follow the counter
// indexes. A counter added without a label would leave a null pointer at the end, which cannot be
// made into a string.
const char16_t* const kCounterLabels[pf::dplay::ConnectionInfo::kCounters] = {
    u"Round trip latency MS = ", u"Throughput BPS = ", u"Peak throughput BPS = ", u"Bytes sent guaranteed = ",
    u"Packets sent guaranteed = ", u"Bytes sent nonguaranteed = ", u"Packets sent nonguaranteed = ",
    u"Bytes retried = ", u"Packets retried = ", u"Bytes dropped = ", u"Packets dropped = ",
    u"Messages transmitted high priority = ", u"Messages timed out high priority = ",
    u"Messages transmitted normal priority = ", u"Messages timed out normal priority = ",
    u"Messages transmitted low priority = ", u"Messages timed out low priority = ",
    u"Bytes received guaranteed = ", u"Packets received guaranteed = ", u"Bytes received nonguaranteed = ",
    u"Packets received nonguaranteed = ", u"Messages received = "};

} // namespace

pf::dplay::MessageHandler GetDirectPlayHandler() { return handler.load(); }
void SetDirectPlayHandler(pf::dplay::MessageHandler next) { handler.store(next); }

// The context is the client that Init passed to Initialize; without one the message is ignored.
// The lock covers the whole call because Update empties events_ under the same lock. Post takes
// NetLock again inside it, so the lock must allow a second entry by the same thread.
pf::dplay::HRESULT EngineDirectPlayHandler(void* context, uint32_t messageId, void* message)
{
    if (!context)
        return pf::dplay::kOk;
    x::CriticalSectionLock lock(NetLock);
    auto* client = static_cast<CustomDPClient*>(context);
    if (messageId == pf::dplay::kMsgReceive) {
        const auto* receive = static_cast<const pf::dplay::ReceiveMessage*>(message);
        x::mStream stream(receive->data, receive->size, false);
        client->DecodeAndPost(stream);
    } else {
        client->HandleEvent(messageId, message);
    }
    return pf::dplay::kOk;
}

CustomDPClient::CustomDPClient() = default;

// Close catches x::Exception itself, so none of that type leaves the destructor.
CustomDPClient::~CustomDPClient() { Close(); }

// Data that yield no message are dropped without a log line.
void CustomDPClient::DecodeAndPost(x::mStream& stream)
{
    if (x::H<NetMsg::Message> message = NetMsg::ReadMessage(stream))
        Post(message.GetPtr());
}

// Feeds two receivers: PostNew tells the owner what happened, and events_ tells Update what to
// change in this object. The caller must hold NetLock. Other message ids are ignored.
void CustomDPClient::HandleEvent(uint32_t messageId, void* message)
{
    switch (messageId) {
    case pf::dplay::kMsgApplicationDesc: {
        // The new description is asked of the client, as the message itself is not read. If that
        // fails, no name change is posted.
        pf::dplay::ApplicationDesc desc;
        if (client_ && client_->GetApplicationDesc(desc))
            PostNew(*this, new NetMsg::SessionNameChanged(desc.sessionName));
        break;
    }
    case pf::dplay::kMsgConnectComplete: {
        // A full session has its own message; other failures share one. The message is posted at
        // once but the flag changes in Update, so the owner can find ClientConnectComplete while
        // IsConnected is still false.
        const auto* complete = static_cast<const pf::dplay::ConnectCompleteMessage*>(message);
        if (complete->result == pf::dplay::kErrSessionFull)
            PostNew(*this, new NetMsg::ServerIsFull);
        else if (complete->result != pf::dplay::kOk)
            PostNew(*this, new NetMsg::ClientConnectError);
        else
            PostNew(*this, new NetMsg::ClientConnectComplete);
        events_.push_back({messageId, complete->result, nullptr});
        break;
    }
    case pf::dplay::kMsgEnumHostsResponse: {
        const auto* response = static_cast<const pf::dplay::EnumHostsResponseMessage*>(message);
        const pf::dplay::ApplicationDesc* desc = response->applicationDesc;
        // Update reads the sender's address without a test, so a response lacking one must not
        // become an event. The device address is optional.
        if (!desc || !response->sender)
            break;
        // The copy: the addresses duplicated, the description's texts and data taken.
        auto host = std::make_unique<DPServerInfo>();
        host->sessionName = desc->sessionName;
        host->applicationText = ApplicationText(desc->applicationReservedData);
        host->latency = response->roundTripLatencyMs;
        host->maxPlayers = desc->maxPlayers;
        host->currentPlayers = desc->currentPlayers;
        host->instance = desc->instance;
        host->senderAddress = new DPAddress(response->sender->Duplicate());
        if (response->device)
            host->deviceAddress = new DPAddress(response->device->Duplicate());
        host->valid = true;
        events_.push_back({messageId, 0, std::move(host)});
        break;
    }
    case pf::dplay::kMsgTerminateSession:
        PostNew(*this, new NetMsg::ConnectionLost);
        events_.push_back({messageId, 0, nullptr});
        break;
    default:
        break;
    }
}

// Success means that the search for hosts has started, not that a connection exists. A missing
// provider variable returns false before anything is changed. Later failures are thrown inside the
// try block, logged and turned into false.
bool CustomDPClient::Init(const pf::dplay::Guid& application, const std::u16string& name, bool directPlayFlag)
{
    const ConsoleValues* values = GetConsoleValues();
    if (!values || !values->Text(u"net:provider"))
        return false;
    application_ = application;
    pf::dplay::wire::SetLog(&NetLog);   // the provider's refusals of bad input go to the run log
    NetLog(u"Creating DirectPlay8 client...");
    // Set before EnumHosts, so the filter is in place when the first host answers.
    servers_.SetFilter(name);
    directPlayFlag_ = directPlayFlag;
    try {
        client_ = new DPClient;
        client_->Initialize(this, GetDirectPlayHandler());
        x::H<DPAddress> host = new DPAddress;
        x::H<DPAddress> device = new DPAddress;
        const Provider* provider = FindProvider(*values->Text(u"net:provider"));
        if (!provider)
            throw x::Exception(u"CustomDPServer::Init() - unknown service provider");
        host->SetServiceProvider(provider->index);
        device->SetServiceProvider(provider->index);
        provider->configure(*values, *host);
        // Only the presence of the server name is checked here; its value is not used.
        if (!values->Text(u"net:serverName"))
            throw x::Exception(u"CustomDPServer::Init() - can't read server name variable");
        client_->EnumHosts(application_, *host, *device);
        name_ = name;
        NetLog(u"^2Ok\n");
        return true;
    } catch (const x::Exception& error) {
        NetLog(u"^1" + error.GetText() + u"\n");
        // Drops the partly set up client, so that Send, Update and ConnectToHost treat it as
        // absent.
        client_ = nullptr;
        return false;
    }
}

// True means only that Connect did not throw. The outcome comes as a connect-complete event, and
// the connected flag follows in the next Update.
bool CustomDPClient::ConnectToHost(DPAddress& host, DPAddress& device)
{
    if (!client_)
        return false;
    try {
        client_->Connect(application_, host, device, connectHandle_);
        return true;
    } catch (const x::Exception& error) {
        NetLog(u"^1" + error.GetText() + u"\n");
        return false;
    }
}

std::u16string CustomDPClient::ConnectionReport(const pf::dplay::ConnectionInfo& info)
{
    std::u16string report = u"Connection info:\n";
    for (size_t i = 0; i < pf::dplay::ConnectionInfo::kCounters; ++i)
        report += u"   " + std::u16string(kCounterLabels[i]) + x::UIntToString(info.counters[i]) + u"\n";
    return report;
}

// The short form for the debug panel. Byte and packet counters share a line, so 300 bytes and 2
// packets retried read "Retried = 300  2".
std::vector<std::u16string> CustomDPClient::StatisticsLines(const pf::dplay::ConnectionInfo& info)
{
    using C = pf::dplay::ConnectionInfo;
    const auto n = [&](size_t counter) { return x::UIntToString(info.counters[counter]); };
    const auto pair = [&](size_t bytes, size_t packets) { return n(bytes) + u"  " + n(packets); };
    return {
        u"----Client info-----",
        u"Round trip latency MS = " + n(C::kRoundTripLatencyMs),
        u"Throughput BPS = " + n(C::kThroughputBps),
        u"Peak throughput BPS = " + n(C::kPeakThroughputBps),
        u"Sent guaranteed = " + pair(C::kBytesSentGuaranteed, C::kPacketsSentGuaranteed),
        u"Sent nonguaranteed = " + pair(C::kBytesSentNonGuaranteed, C::kPacketsSentNonGuaranteed),
        u"Retried = " + pair(C::kBytesRetried, C::kPacketsRetried),
        u"Dropped = " + pair(C::kBytesDropped, C::kPacketsDropped),
        u"Msg transmit high = " + n(C::kMessagesTransmittedHighPriority),
        u"Msg timed out high = " + n(C::kMessagesTimedOutHighPriority),
        u"Msg transmit normal = " + n(C::kMessagesTransmittedNormalPriority),
        u"Msg timed out normal = " + n(C::kMessagesTimedOutNormalPriority),
        u"Msg transmit low = " + n(C::kMessagesTransmittedLowPriority),
        u"Msg timed out low = " + n(C::kMessagesTimedOutLowPriority),
        u"Received guaranteed = " + pair(C::kBytesReceivedGuaranteed, C::kPacketsReceivedGuaranteed),
        u"Received nonguaranteed = " + pair(C::kBytesReceivedNonGuaranteed, C::kPacketsReceivedNonGuaranteed),
        u"Messages received = " + n(C::kMessagesReceived) + u"\n",
        u"-------------",
    };
}

// Can be called again or without a client; it then only logs. The counters are read first, while
// the connection still exists.
void CustomDPClient::Close()
{
    NetLog(u"Closing DirectPlay8 client...");
    try {
        pf::dplay::ConnectionInfo info;
        if (client_ && client_->GetConnectionInfo(info))
            NetLog(ConnectionReport(info));
        if (client_) {
            x::H<DPClient> closing = client_;
            // Cleared before closing, so an event that arrives meanwhile finds no client, and a
            // throw from Close leaves none behind. The local handle keeps the object alive through
            // the call.
            client_ = nullptr;
            closing->Close();
        }
        NetLog(u"^2Ok\n");
    } catch (const x::Exception& error) {
        NetLog(u"^1" + error.GetText() + u"\n");
    }
}

void CustomDPClient::Update()
{
    {
        // The inner block holds the lock only while events are applied and cleared. Both happen
        // under one lock, so no event can slip in between and be lost.
        x::CriticalSectionLock lock(NetLock);
        for (Event& event : events_) {
            if (event.id == pf::dplay::kMsgEnumHostsResponse && event.host) {
                pf::dplay::Guid provider;
                pf::dplay::ProviderCaps caps;
                if (client_ && event.host->senderAddress->GetServiceProvider(provider) &&
                    client_->GetServiceProviderCaps(provider, caps))
                    event.host->expiry = x::TickCountMs() + 3 * caps.defaultEnumRetryInterval;
                servers_.Add(*event.host);
            } else if (event.id == pf::dplay::kMsgConnectComplete) {
                SetConnected(event.result == pf::dplay::kOk);
            } else if (event.id == pf::dplay::kMsgTerminateSession) {
                SetConnected(false);
            }
        }
        events_.clear();
    }
    // Stands before the early return, so old hosts go even when no statistics are shown.
    servers_.RemoveExpired(x::TickCountMs());
    DebugPanel* panel = GetDebugPanel();
    const ConsoleValues* values = GetConsoleValues();
    if (!panel || !values || !values->Bool(u"net:clientStatistics").value_or(false))
        return;
    pf::dplay::ConnectionInfo info;
    if (client_ && client_->GetConnectionInfo(info))
        for (const std::u16string& line : StatisticsLines(info))
            panel->AddText(line);
}

// Without a message or a client the call does nothing and reports nothing.
void CustomDPClient::Send(NetMsg::Message* message, uint32_t flags)
{
    if (!message || !client_)
        return;
    x::mStream stream(1024);
    message->Write(stream);
    client_->Send(stream, flags);
}

// Starts a new search with the last settings; it does not rejoin the old host. Close must come
// before Init, which replaces client_. The result of Init is not passed on: after a failure
// client_ is null and Send does nothing.
void CustomDPClient::Reset()
{
    SetConnected(false);
    Close();
    Init(application_, name_, directPlayFlag_);
}

double CustomDPClient::GetLatency()
{
    pf::dplay::ConnectionInfo info;
    if (!client_ || !client_->GetConnectionInfo(info))
        return 0.0;
    // Half the round trip, in seconds: 80 ms there and back gives 80 * 0.0005 = 0.04 s one way.
    return static_cast<double>(static_cast<float>(info.counters[pf::dplay::ConnectionInfo::kRoundTripLatencyMs]) * 0.0005f);
}

} // namespace zo

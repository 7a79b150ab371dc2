#pragma once
#include "base/xSmartPtr.h"
#include "base/xMemoryStream.h"
#include "platform/dplay/pfDirectPlay.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zo {

// The small wrappers the DirectPlay transport is built from. Failed calls throw
// x::Exception with the call's text and the result as its code; Send only logs.

class DPAddress : public x::RefCount {
public:
    DPAddress();   // a new, empty address
    explicit DPAddress(std::shared_ptr<pf::dplay::Address> existing);

    void SetServiceProvider(const pf::dplay::Guid& provider);
    // 0 TCP/IP, 1 IPX, 2 modem, 3 serial.
    void SetServiceProvider(int32_t index);
    void SetDevice(const pf::dplay::Guid& device);
    void SetPort(int32_t port);
    void SetHostName(const std::u16string& host);
    void SetPhoneNumber(const std::u16string& number);
    void SetBaud(int32_t baud);
    void SetFlowControl(const std::u16string& text);
    void SetParity(const std::u16string& text);
    void SetStopBits(const std::u16string& text);
    bool GetServiceProvider(pf::dplay::Guid& provider) const;

    pf::dplay::Address* Get() const { return address_.get(); }

private:
    void Add(const char16_t* name, const pf::dplay::Address::Component& value);

    std::shared_ptr<pf::dplay::Address> address_;
};

class DPClient : public x::RefCount {
public:
    DPClient();
    ~DPClient() override;   // Close

    void Initialize(void* context, pf::dplay::MessageHandler handler);
    void EnumHosts(const pf::dplay::Guid& application, DPAddress& host, DPAddress& device);
    void Connect(const pf::dplay::Guid& application, DPAddress& host, DPAddress& device, pf::dplay::Handle& handle);
    void Send(const x::mStream& stream, uint32_t flags);
    bool GetConnectionInfo(pf::dplay::ConnectionInfo& info);
    bool GetServiceProviderCaps(const pf::dplay::Guid& provider, pf::dplay::ProviderCaps& caps);
    bool GetApplicationDesc(pf::dplay::ApplicationDesc& desc);
    void Close();

    bool IsEnumerating() const { return enumerating_; }

private:
    pf::dplay::Client client_;
    pf::dplay::Handle enumHandle_ = 0;
    pf::dplay::Handle sendHandle_ = 0;
    bool enumerating_ = false;
    bool closed_ = false;
};

// One host that answered the enumeration.
class DPServerInfo : public x::RefCount {
public:
    std::u16string sessionName;
    std::u16string applicationText;
    uint32_t latency = 0;
    uint32_t maxPlayers = 0;
    uint32_t currentPlayers = 0;
    uint32_t expiry = 0;   // tick count in milliseconds
    x::H<DPAddress> senderAddress;
    x::H<DPAddress> deviceAddress;
    pf::dplay::Guid instance;
    bool valid = false;
};

class DPServerList : public x::RefCount {
public:
    // Only hosts whose application text equals the filter; one entry per instance.
    void Add(const DPServerInfo& info);
    // Drops every host whose expiry has come (the tick count may have wrapped).
    void RemoveExpired(uint32_t now);

    void SetFilter(const std::u16string& text) { filter_ = text; }
    const std::u16string& GetFilter() const { return filter_; }
    size_t Count() const { return servers_.size(); }
    DPServerInfo& At(size_t index) const { return *servers_[index]; }
    void Clear() { servers_.clear(); }

private:
    std::vector<x::H<DPServerInfo>> servers_;
    std::u16string filter_;
};

} // namespace zo

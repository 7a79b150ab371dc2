#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace pf::dplay {

using HRESULT = int32_t;
using Handle = uint32_t;

constexpr HRESULT kOk = 0;
constexpr HRESULT kPending = 0x0015800E;
constexpr HRESULT kErrGeneric = static_cast<HRESULT>(0x80004005);
constexpr HRESULT kErrInvalidParam = static_cast<HRESULT>(0x80070057);
constexpr HRESULT kErrUnsupported = static_cast<HRESULT>(0x80004001);
constexpr HRESULT kErrBufferTooSmall = static_cast<HRESULT>(0x80158060);
constexpr HRESULT kErrDoesNotExist = static_cast<HRESULT>(0x80158160);
constexpr HRESULT kErrInvalidHandle = static_cast<HRESULT>(0x80158210);
constexpr HRESULT kErrNotInitialized = static_cast<HRESULT>(0x80158320);
constexpr HRESULT kErrNoConnection = static_cast<HRESULT>(0x80158400);
constexpr HRESULT kErrConnectionLost = static_cast<HRESULT>(0x801580C0);
constexpr HRESULT kErrUserCancel = static_cast<HRESULT>(0x80158590);
constexpr HRESULT kErrSessionFull = static_cast<HRESULT>(0x80158610);
constexpr HRESULT kErrInvalidApplication = static_cast<HRESULT>(0x80158200);
constexpr HRESULT kErrNoResponse = static_cast<HRESULT>(0x80158430);

// The text of a result as the run log shows it.
std::u16string ResultText(HRESULT result);

struct Guid {
    std::array<uint8_t, 16> bytes{};
    friend bool operator==(const Guid&, const Guid&) = default;
};

// The service providers.
extern const Guid kProviderTcpIp;
extern const Guid kProviderIpx;
extern const Guid kProviderModem;
extern const Guid kProviderSerial;

// Send flags and cancel flags as the callers pass them.
constexpr uint32_t kSendGuaranteed = 0x0008;
constexpr uint32_t kCancelConnect = 0x0001;
constexpr uint32_t kCancelEnum = 0x0002;
constexpr uint32_t kCancelAllOperations = 0x8000;

constexpr uint32_t kInfinite = 0xFFFFFFFF;

// An address: a service provider, a device and named components (numbers or texts).
class Address {
public:
    using Component = std::variant<uint32_t, std::u16string>;

    HRESULT SetSP(const Guid& provider);
    HRESULT GetSP(Guid& provider) const;
    HRESULT SetDevice(const Guid& device);
    HRESULT AddComponent(const std::u16string& name, const Component& value);
    const Component* FindComponent(const std::u16string& name) const;
    std::shared_ptr<Address> Duplicate() const { return std::make_shared<Address>(*this); }

private:
    bool hasProvider_ = false;
    Guid provider_;
    Guid device_;
    std::map<std::u16string, Component> components_;
};

// The application description, 72 bytes in the system's layout.
struct ApplicationDesc {
    static constexpr uint32_t kSize = 72;
    uint32_t size = kSize;
    uint32_t flags = 0;
    Guid instance;
    Guid application;
    uint32_t maxPlayers = 0;
    uint32_t currentPlayers = 0;
    std::u16string sessionName;
    std::u16string password;
    std::vector<uint8_t> reservedData;
    std::vector<uint8_t> applicationReservedData;
};

// The connection counters in the system's order, after the size field (92 bytes).
struct ConnectionInfo {
    static constexpr uint32_t kSize = 92;
    enum Counter : size_t {
        kRoundTripLatencyMs, kThroughputBps, kPeakThroughputBps,
        kBytesSentGuaranteed, kPacketsSentGuaranteed, kBytesSentNonGuaranteed, kPacketsSentNonGuaranteed,
        kBytesRetried, kPacketsRetried, kBytesDropped, kPacketsDropped,
        kMessagesTransmittedHighPriority, kMessagesTimedOutHighPriority,
        kMessagesTransmittedNormalPriority, kMessagesTimedOutNormalPriority,
        kMessagesTransmittedLowPriority, kMessagesTimedOutLowPriority,
        kBytesReceivedGuaranteed, kPacketsReceivedGuaranteed, kBytesReceivedNonGuaranteed,
        kPacketsReceivedNonGuaranteed, kMessagesReceived,
        kCounters
    };
    uint32_t size = kSize;
    std::array<uint32_t, kCounters> counters{};
};

// A service provider's capabilities (36 bytes).
struct ProviderCaps {
    static constexpr uint32_t kSize = 36;
    uint32_t size = kSize;
    uint32_t flags = 0;
    uint32_t numThreads = 0;
    uint32_t defaultEnumCount = 0;
    uint32_t defaultEnumRetryInterval = 0;   // milliseconds
    uint32_t defaultEnumTimeout = 0;
    uint32_t maxEnumPayloadSize = 0;
    uint32_t buffersPerThread = 0;
    uint32_t systemBufferSize = 0;
};

// The events a client's handler receives, on the client's worker thread.
enum MessageId : uint32_t {
    kMsgApplicationDesc = 0xFFFF0001,
    kMsgConnectComplete = 0xFFFF0005,
    kMsgEnumHostsResponse = 0xFFFF000D,
    kMsgReceive = 0xFFFF0011,
    kMsgTerminateSession = 0xFFFF0016,
};

struct ConnectCompleteMessage {
    Handle asyncOp = 0;
    HRESULT result = kOk;
};
struct EnumHostsResponseMessage {
    std::shared_ptr<Address> sender;
    std::shared_ptr<Address> device;
    const ApplicationDesc* applicationDesc = nullptr;
    uint32_t roundTripLatencyMs = 0;
};
struct ReceiveMessage {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};
struct TerminateSessionMessage {
    HRESULT reason = kOk;
};

using MessageHandler = HRESULT (*)(void* context, uint32_t messageId, void* message);

// Where the TCP/IP provider looks when an address names no host, and how often it asks.
struct TcpSettings {
    std::string defaultHost = "255.255.255.255";
    uint16_t defaultPort = 2302;
    uint32_t enumRetryIntervalMs = 1500;
    uint32_t responseTimeoutMs = 1000;
    // How long the host may take nothing of what the session sends before the session
    // ends as lost.
    uint32_t sendTimeoutMs = 10000;
};
TcpSettings& GetTcpSettings();

class ClientBackend;

// The client object. Calls made before Initialize, after Close, or on a provider that
// is not available here fail with their result.
class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    HRESULT Initialize(void* context, MessageHandler handler, uint32_t flags);
    // Asynchronous: responses arrive as events until cancelled.
    HRESULT EnumHosts(const ApplicationDesc& desc, const Address* host, const Address* device,
                      uint32_t enumCount, uint32_t retryIntervalMs, uint32_t timeoutMs, Handle* handle,
                      uint32_t flags);
    HRESULT Connect(const ApplicationDesc& desc, const Address* host, const Address* device, Handle* handle,
                    uint32_t flags);
    HRESULT Send(const uint8_t* data, uint32_t size, uint32_t timeoutMs, Handle* handle, uint32_t flags);
    // With a null description, answers kErrBufferTooSmall and the size needed.
    HRESULT GetApplicationDesc(ApplicationDesc* desc, uint32_t* size, uint32_t flags);
    HRESULT GetConnectionInfo(ConnectionInfo* info, uint32_t flags);
    HRESULT GetSPCaps(const Guid& provider, ProviderCaps* caps, uint32_t flags);
    HRESULT CancelAsyncOperation(Handle handle, uint32_t flags);
    HRESULT Close(uint32_t flags);

private:
    std::unique_ptr<ClientBackend> backend_;
};

} // namespace pf::dplay

/*
 * Carries a DirectPlay style client over TCP, with Client forwarding to a ClientBackend that does
 * its network work on threads. EnumHosts starts a thread that queries the host again and again;
 * Connect starts a session thread that makes the connection, then runs a reader and a sender
 * beside itself. Outgoing data goes from Send through out_ to the sender; incoming frames go from
 * the reader through incoming_ to the session thread, which calls the handler. Initialize must
 * come first, since a missing handler makes the other operations refuse. Stopping sets a flag and
 * joins the threads, so no worker outlives the backend.
 */
#include "platform/dplay/pfDirectPlay.h"

#include "platform/dplay/pfDirectPlayWire.h"
#include "platform/net/pfSocket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include <sys/socket.h>

namespace pf::dplay {

// EnumHosts, Connect and GetSPCaps accept only kProviderTcpIp; the other three are answered with
// kErrUnsupported.
const Guid kProviderTcpIp = {{0x9D, 0x20, 0xBE, 0xEB, 0x01, 0x64, 0x4F, 0x4B, 0x82, 0x1B, 0x45, 0x5D, 0x74, 0x51, 0x37, 0x10}};
const Guid kProviderIpx = {{0x8B, 0x2C, 0xFF, 0x53, 0x2C, 0x59, 0x47, 0x94, 0x8E, 0x64, 0x8A, 0xE7, 0x01, 0x9F, 0x6B, 0x21}};
const Guid kProviderModem = {{0x6D, 0x4A, 0x3F, 0x65, 0x1A, 0xD6, 0x4A, 0x85, 0x90, 0x48, 0x84, 0x9D, 0x20, 0x7E, 0x49, 0x32}};
const Guid kProviderSerial = {{0x74, 0x3B, 0x5D, 0x74, 0x19, 0x84, 0x43, 0xC5, 0x8E, 0x4B, 0x7B, 0x2D, 0x28, 0x2E, 0x2C, 0x43}};

// The client's kernel send buffer: some seconds of the game's traffic.
constexpr int kSendBufferBytes = 64 << 10;

// One object for the whole process, handed out by reference and without a lock. The worker threads
// read it, so settings belong in place before EnumHosts or Connect.
TcpSettings& GetTcpSettings()
{
    static TcpSettings settings;
    return settings;
}

// For messages and logs: a code that is not in the table gets a fixed text, never null.
std::u16string ResultText(HRESULT result)
{
    struct Name {
        HRESULT result;
        const char16_t* text;
    };
    static const Name names[] = {
        {kOk, u"S_OK"}, {kPending, u"DPNSUCCESS_PENDING"}, {kErrGeneric, u"DPNERR_GENERIC"},
        {kErrInvalidParam, u"DPNERR_INVALIDPARAM"}, {kErrUnsupported, u"DPNERR_UNSUPPORTED"},
        {kErrBufferTooSmall, u"DPNERR_BUFFERTOOSMALL"}, {kErrDoesNotExist, u"DPNERR_DOESNOTEXIST"},
        {kErrInvalidHandle, u"DPNERR_INVALIDHANDLE"}, {kErrNotInitialized, u"DPNERR_UNINITIALIZED"},
        {kErrNoConnection, u"DPNERR_NOCONNECTION"}, {kErrConnectionLost, u"DPNERR_CONNECTIONLOST"},
        {kErrUserCancel, u"DPNERR_USERCANCEL"}, {kErrSessionFull, u"DPNERR_SESSIONFULL"},
        {kErrInvalidApplication, u"DPNERR_INVALIDAPPLICATION"}, {kErrNoResponse, u"DPNERR_NORESPONSE"},
    };
    for (const Name& name : names)
        if (name.result == result)
            return name.text;
    return u"unknown result";
}

HRESULT Address::SetSP(const Guid& provider)
{
    provider_ = provider;
    hasProvider_ = true;
    return kOk;
}

HRESULT Address::GetSP(Guid& provider) const
{
    // The output is left untouched when no provider was set, so the result has to be checked
    // before it is used.
    if (!hasProvider_)
        return kErrDoesNotExist;
    provider = provider_;
    return kOk;
}

HRESULT Address::SetDevice(const Guid& device)
{
    device_ = device;
    return kOk;
}

HRESULT Address::AddComponent(const std::u16string& name, const Component& value)
{
    if (name.empty())
        return kErrInvalidParam;
    // A second value under the same name replaces the first.
    components_[name] = value;
    return kOk;
}

// The pointer leads into the address's own map, so it must not be kept longer than the address.
// Null means the name was never added.
const Address::Component* Address::FindComponent(const std::u16string& name) const
{
    const auto found = components_.find(name);
    return found == components_.end() ? nullptr : &found->second;
}

// The TCP/IP provider: enumeration and the session run on worker threads of their own,
// which are the threads the handler is called on.
class ClientBackend {
public:
    // Joins the threads while the members they use still exist; destroying a running std::thread
    // would end the program.
    ~ClientBackend() { Close(); }

    // A stored handler is also the mark of being initialized, which is why null is refused here.
    HRESULT Initialize(void* context, MessageHandler handler)
    {
        if (!handler)
            return kErrInvalidParam;
        context_ = context;
        handler_ = handler;
        return kOk;
    }

    // Works out where to connect: the settings give host and port, and the address overrides
    // either one. A component of the wrong type is ignored, and false means the name could not be
    // resolved.
    static bool Target(const Address* host, net::SocketAddress& target)
    {
        const TcpSettings& settings = GetTcpSettings();
        std::string name = settings.defaultHost;
        uint16_t port = settings.defaultPort;
        if (host) {
            if (const auto* component = host->FindComponent(u"hostname"))
                if (const auto* text = std::get_if<std::u16string>(component)) {
                    name.clear();
                    // The lookup takes a narrow string, so each character outside ASCII becomes
                    // "?".
                    for (char16_t c : *text)
                        name += static_cast<char>(c < 0x80 ? c : '?');
                }
            if (const auto* component = host->FindComponent(u"port"))
                if (const auto* number = std::get_if<uint32_t>(component); number && *number > 0 && *number <= 0xFFFF)
                    port = static_cast<uint16_t>(*number);
        }
        std::array<uint8_t, 4> address{};
        if (!net::LookupHost(name, address))
            return false;
        target = net::SocketAddress::Make(address, port);
        return true;
    }

    // False also for a null address or one without a provider, so callers need no check of their
    // own.
    static bool TcpProvider(const Address* address)
    {
        Guid provider;
        return address && address->GetSP(provider) == kOk && provider == kProviderTcpIp;
    }

    // Starts the repeated query and returns at once; answers come through the handler. A host name
    // that cannot be resolved is not an error here: the thread runs without querying until it is
    // stopped.
    HRESULT EnumHosts(const ApplicationDesc& desc, const Address* host, const Address* device, Handle* handle)
    {
        if (!handler_)
            return kErrNotInitialized;
        if (!TcpProvider(host) || (device && !TcpProvider(device)))
            return kErrUnsupported;
        // Joins the earlier thread, so it has to come before mutex_ is taken, which that thread
        // needs in order to finish.
        StopEnumeration();
        net::SocketAddress target;
        const bool found = Target(host, target);
        std::lock_guard lock(mutex_);
        enumerating_ = true;
        const Handle id = ++nextHandle_;
        enumHandle_ = id;
        // Written before the thread starts, so the caller's handle is set before the first answer
        // can arrive.
        if (handle)
            *handle = id;
        const std::shared_ptr<Address> sender = host ? host->Duplicate() : std::make_shared<Address>();
        enumThread_ = std::thread([this, desc, target, found, sender] { Enumerate(desc, target, found, sender); });
        return kPending;
    }

    // The arguments are copies because the thread outlives the call that started it.
    void Enumerate(ApplicationDesc desc, net::SocketAddress target, bool found, std::shared_ptr<Address> sender)
    {
        const TcpSettings& settings = GetTcpSettings();
        for (;;) {
            if (found)
                QueryOnce(desc, target, sender);
            std::unique_lock lock(mutex_);
            // The pause begins after a query has finished: with an interval of 1500 ms and a query
            // of 40 ms, queries start about 1540 ms apart. The condition is tested before waiting
            // too, so a stop set during the query is not missed.
            if (wake_.wait_for(lock, std::chrono::milliseconds(settings.enumRetryIntervalMs),
                               [this] { return !enumerating_; }))
                return;
        }
    }

    // Makes one connection per query and closes it after the answer. A host that cannot be reached
    // or answers with another kind is passed over silently, and the next round tries again.
    void QueryOnce(const ApplicationDesc& desc, const net::SocketAddress& target, const std::shared_ptr<Address>& sender)
    {
        const net::Socket socket = net::OpenTcp();
        if (socket == net::kInvalidSocket)
            return;
        const auto start = std::chrono::steady_clock::now();
        wire::Kind kind{};
        wire::Bytes fields;
        ApplicationDesc answer;
        size_t at = 0;
        const bool ok = net::Connect(socket, target) &&
                        wire::SendAll(socket, wire::MakeFrame(wire::kEnumQuery, wire::EncodeGuid(desc.application))) &&
                        wire::ReceiveFrame(socket, static_cast<int32_t>(GetTcpSettings().responseTimeoutMs), kind, fields);
        net::Close(socket);
        if (!ok || kind != wire::kEnumResponse)
            return;
        if (!wire::DecodeDescription(fields, at, answer)) {
            wire::Log(u"^1DirectPlay: an enumeration response without the sizes of its data was refused\n");
            return;
        }
        // Counted from before the connection was made, so it includes the TCP handshake as well as
        // the query.
        const auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EnumHostsResponseMessage message;
        message.sender = sender->Duplicate();
        message.device = std::make_shared<Address>();
        message.device->SetSP(kProviderTcpIp);
        // Points at a local, so the handler may use the description only during the call.
        message.applicationDesc = &answer;
        message.roundTripLatencyMs = static_cast<uint32_t>(latency.count());
        Deliver(kMsgEnumHostsResponse, &message);
    }

    // Calls the handler for one thread at a time, since enumeration and session can both have
    // news. mutex_ is not held here, so the handler itself may call Send or GetApplicationDesc.
    void Deliver(uint32_t id, void* message)
    {
        std::lock_guard lock(deliverMutex_);
        if (handler_ && !closing_)
            handler_(context_, id, message);
    }

    HRESULT Connect(const ApplicationDesc& desc, const Address* host, const Address* device, Handle* handle)
    {
        if (!handler_)
            return kErrNotInitialized;
        if (!TcpProvider(host) || (device && !TcpProvider(device)))
            return kErrUnsupported;
        net::SocketAddress target;
        // Resolved before the old session is stopped, so a call with a bad host leaves the running
        // session alone.
        if (!Target(host, target))
            return kErrInvalidParam;
        StopSession();
        const Handle id = ++nextHandle_;
        if (handle)
            *handle = id;
        // Cleared only after the old thread was joined; earlier, that thread could miss its stop.
        sessionStop_ = false;
        sessionThread_ = std::thread([this, desc, target, id] { RunSession(desc, target, id); });
        return kPending;
    }

    // The whole life of a session: handshake, queues, delivery and teardown. Every outcome of the
    // handshake reaches the handler as kMsgConnectComplete, unless the session was stopped
    // meanwhile.
    void RunSession(ApplicationDesc desc, net::SocketAddress target, Handle handle)
    {
        const net::Socket socket = net::OpenTcp();
        // A host that stops reading is noticed by the send that makes no progress: a kernel
        // buffer of megabytes would hide it for as long as the game's small messages take
        // to fill it. The session's own queue holds what waits beyond this.
        if (socket != net::kInvalidSocket)
            net::SetSendBuffer(socket, kSendBufferBytes);
        const int32_t timeout = static_cast<int32_t>(GetTcpSettings().responseTimeoutMs);
        // Starts as a failure, so any step that breaks off below leaves kErrNoConnection. A
        // readable reply puts the host's own result here, and an unreadable one becomes
        // kErrNoResponse.
        ConnectCompleteMessage complete{handle, kErrNoConnection};
        wire::Kind kind{};
        wire::Bytes fields;
        const auto start = std::chrono::steady_clock::now();
        if (socket != net::kInvalidSocket && net::Connect(socket, target) &&
            wire::SendAll(socket, wire::MakeFrame(wire::kConnectRequest, wire::EncodeGuid(desc.application))) &&
            wire::ReceiveFrame(socket, timeout, kind, fields) && kind == wire::kConnectReply) {
            size_t at = 0;
            if (!wire::DecodeResult(fields, at, complete.result))
                complete.result = kErrNoResponse;
        }
        if (complete.result != kOk) {
            net::Close(socket);
            if (!sessionStop_)
                Deliver(kMsgConnectComplete, &complete);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            // From now on Send finds a connection; the counters start again with each session.
            socket_ = socket;
            info_ = {};
            info_.counters[ConnectionInfo::kRoundTripLatencyMs] = static_cast<uint32_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        }
        {
            std::lock_guard lock(incomingMutex_);
            incoming_.clear();
            incomingBytes_ = 0;
        }
        {
            // The previous session left outClosing_ set. The sender would return at once if it
            // were started before this reset.
            std::lock_guard lock(outMutex_);
            out_.clear();
            outBytes_ = 0;
            outClosing_ = false;
            replyQueued_ = false;
            outSocket_ = socket;
        }
        // Reading starts before the handler hears of the connection: the game may be slow
        // to take that too. Sending has its own thread: no caller ever waits on a host
        // that takes nothing.
        std::thread sender([this, socket] { SendSession(socket); });
        std::thread reader([this, socket, timeout] { ReadSession(socket, timeout); });
        Deliver(kMsgConnectComplete, &complete);
        // Returns once the reader has queued its end marker, so the join that follows is short.
        DeliverSession();
        reader.join();
        {
            std::lock_guard lock(outMutex_);
            // The sender leaves as soon as it sees this, and frames still queued are dropped.
            outClosing_ = true;
        }
        outReady_.notify_all();
        sender.join();
        {
            std::lock_guard lock(outMutex_);
            outSocket_ = net::kInvalidSocket;
        }
        // Reader and sender are joined by now, so neither can touch the descriptor after it is
        // closed and perhaps reused by the system.
        DropSocket();
        net::Close(socket);
    }

    // Sends what the session queued, in order; a host that takes nothing for the send
    // time-out ends the session, and the reader then reports it lost.
    void SendSession(net::Socket socket)
    {
        const auto timeout = static_cast<int32_t>(GetTcpSettings().sendTimeoutMs);
        for (;;) {
            wire::Bytes frame;
            {
                std::unique_lock lock(outMutex_);
                outReady_.wait(lock, [&] { return !out_.empty() || outClosing_; });
                if (outClosing_)
                    return;
                // Taken out under the lock but sent outside it, so Enqueue never waits for the
                // network.
                frame = std::move(out_.front());
                out_.pop_front();
                outBytes_ -= frame.size();
                // Byte 4 of a frame is its kind. Once the waiting keep-alive answer is taken, the
                // next one may be queued.
                if (frame.size() == wire::kMinFrame && frame[4] == wire::kKeepAliveReply)
                    replyQueued_ = false;
            }
            const wire::SendOutcome outcome = wire::SendWithin(socket, frame, timeout);
            if (outcome == wire::SendOutcome::Sent)
                continue;
            // Only a stall is logged here; another failure ends the session without a line of its
            // own.
            if (outcome == wire::SendOutcome::Stalled) {
                const std::string ms = std::to_string(timeout);
                wire::Log(u"^1DirectPlay: the host took nothing for " + std::u16string(ms.begin(), ms.end()) +
                          u" ms, the session ends\n");
            }
            EndSending(socket);
            return;
        }
    }

    // Under outMutex_ or not: shuts the connection, which the reader hears of.
    void EndSending(net::Socket socket)
    {
        {
            std::lock_guard lock(outMutex_);
            outClosing_ = true;
            out_.clear();
            outBytes_ = 0;
        }
        // Shut down rather than closed: the reader wakes and fails its read, while the descriptor
        // stays valid until RunSession closes it.
        shutdown(socket, SHUT_RDWR);
    }

    // Queues a frame for the sender; false when the session is ending. A queue past its
    // bound ends the session: the host has long stopped reading.
    bool Enqueue(wire::Bytes frame, bool reply = false)
    {
        net::Socket socket = net::kInvalidSocket;
        {
            std::lock_guard lock(outMutex_);
            if (outClosing_ || outSocket_ == net::kInvalidSocket)
                return false;
            if (reply && replyQueued_)
                return true;   // one answer waits already
            if (outBytes_ + frame.size() <= kMaxOutgoingBytes) {
                // The flag survives a data frame queued behind a waiting answer; only the sender
                // clears it.
                replyQueued_ = replyQueued_ || reply;
                outBytes_ += frame.size();
                out_.push_back(std::move(frame));
                outReady_.notify_one();
                return true;
            }
            // Copied out so that the log and EndSending run after the lock is released; EndSending
            // takes outMutex_ itself.
            socket = outSocket_;
        }
        wire::Log(u"^1DirectPlay: the host left too much unread, the session ends\n");
        EndSending(socket);
        return false;
    }

    // Reads the host's frames and answers its keep-alives at once; the handler takes the
    // rest on the session thread. The handler runs under the game's lock, which a game
    // switching screens holds for seconds: answering from here keeps such a client in its
    // session, and only a process that has stopped misses its answers.
    void ReadSession(net::Socket socket, int32_t timeout)
    {
        wire::Kind kind{};
        wire::Bytes fields;
        bool lost = false;
        while (!sessionStop_) {
            // The wait is bounded, so the loop looks at sessionStop_ again even when the host is
            // silent.
            if (!net::WaitReadable(socket, 50))
                continue;
            if (!wire::ReceiveFrame(socket, timeout, kind, fields)) {
                lost = true;
                break;
            }
            if (kind == wire::kKeepAlive) {
                Enqueue(wire::MakeFrame(wire::kKeepAliveReply, {}), true);
                continue;
            }
            // Frames of other kinds are read and dropped, so they do not end the session.
            if (kind != wire::kData && kind != wire::kDescription)
                continue;
            // A game that takes nothing: reading stops, and the host's send time-out ends
            // the session rather than the frames filling this process.
            std::unique_lock lock(incomingMutex_);
            // An empty queue takes a frame of any size; otherwise one larger than the limit would
            // wait forever. The wait is timed because StopSession does not signal this condition.
            while (!sessionStop_ && !incoming_.empty() && incomingBytes_ + fields.size() > kMaxIncomingBytes)
                incomingRoom_.wait_for(lock, std::chrono::milliseconds(50));
            incomingBytes_ += fields.size();
            incoming_.push_back({kind, std::move(fields)});
            // Gives the moved-from buffer a known empty state before the next frame is read into
            // it.
            fields = {};
            incomingReady_.notify_one();
        }
        std::lock_guard lock(incomingMutex_);
        // Pushed without regard to the size limit, as the last entry: DeliverSession depends on it
        // to return.
        incoming_.push_back({lost ? kLost : kEnded, {}});
        incomingReady_.notify_one();
    }

    // Takes frames in the order they were read and turns them into handler calls on the session
    // thread, until one of the reader's two end markers comes.
    void DeliverSession()
    {
        bool described = false;   // the description that comes with the admission is no change
        for (;;) {
            Incoming next;
            {
                std::unique_lock lock(incomingMutex_);
                while (incoming_.empty())
                    incomingReady_.wait(lock);
                next = std::move(incoming_.front());
                incoming_.pop_front();
                incomingBytes_ -= next.fields.size();
            }
            // The bytes just taken may be the room the reader is waiting for.
            incomingRoom_.notify_one();
            // The reader ended because a stop was asked for, so the handler is told nothing.
            if (next.kind == kEnded)
                return;
            if (next.kind == kLost) {
                if (!sessionStop_) {
                    TerminateSessionMessage terminate{kErrConnectionLost};
                    // Done before the handler is told, so a Send from inside it gets
                    // kErrNoConnection.
                    DropSocket();
                    Deliver(kMsgTerminateSession, &terminate);
                }
                return;
            }
            if (sessionStop_)
                continue;   // what is left goes unread until the reader's end
            if (next.kind == wire::kData) {
                {
                    // Counted before delivery, so a handler asking for the connection info finds
                    // this message included.
                    std::lock_guard lock(mutex_);
                    info_.counters[ConnectionInfo::kBytesReceivedGuaranteed] += static_cast<uint32_t>(next.fields.size());
                    ++info_.counters[ConnectionInfo::kPacketsReceivedGuaranteed];
                    ++info_.counters[ConnectionInfo::kMessagesReceived];
                }
                // The data belongs to this loop's entry and is gone after the call; a handler that
                // needs it longer has to copy it.
                ReceiveMessage receive{next.fields.data(), static_cast<uint32_t>(next.fields.size())};
                Deliver(kMsgReceive, &receive);
            } else {
                ApplicationDesc changed;
                size_t at = 0;
                // An unreadable description is skipped and the last good one stays.
                if (!wire::DecodeDescription(next.fields, at, changed))
                    continue;
                {
                    std::lock_guard lock(mutex_);
                    desc_ = changed;
                    hasDesc_ = true;
                }
                if (described)
                    Deliver(kMsgApplicationDesc, nullptr);
                described = true;
            }
        }
    }

    // The session's socket is no longer the callers': the session thread closes it once
    // its reader and sender are done with it.
    void DropSocket()
    {
        std::lock_guard lock(mutex_);
        socket_ = net::kInvalidSocket;
    }

    // Queues one message and returns without waiting for the host. kOk means the message was
    // queued, not that it was received.
    HRESULT Send(const uint8_t* data, uint32_t size, Handle* handle)
    {
        {
            std::lock_guard lock(mutex_);
            if (socket_ == net::kInvalidSocket)
                return kErrNoConnection;
            if (size + 5 > wire::kMaxFrame)
                return kErrInvalidParam;
        }
        // The payload is copied into the frame, so the caller's buffer is free on return. mutex_
        // is released first, so it and outMutex_ are never held together.
        if (!Enqueue(wire::MakeFrame(wire::kData, wire::Bytes(data, data + size))))
            return kErrConnectionLost;
        std::lock_guard lock(mutex_);
        info_.counters[ConnectionInfo::kBytesSentGuaranteed] += size;
        ++info_.counters[ConnectionInfo::kPacketsSentGuaranteed];
        if (handle)
            *handle = ++nextHandle_;
        return kOk;
    }

    // Answers kErrNoConnection until the host's first description has come. With a null
    // description it reports the needed size through kErrBufferTooSmall, the usual first call of
    // two.
    HRESULT GetApplicationDesc(ApplicationDesc* desc, uint32_t* size)
    {
        std::lock_guard lock(mutex_);
        if (!hasDesc_)
            return kErrNoConnection;
        if (!desc) {
            if (size)
                *size = ApplicationDesc::kSize;
            return kErrBufferTooSmall;
        }
        *desc = desc_;
        return kOk;
    }

    HRESULT GetConnectionInfo(ConnectionInfo* info)
    {
        std::lock_guard lock(mutex_);
        // The caller has to fill in the size field before the call.
        if (!info || info->size != ConnectionInfo::kSize)
            return kErrInvalidParam;
        if (socket_ == net::kInvalidSocket)
            return kErrNoConnection;
        *info = info_;
        return kOk;
    }

    // A handle stops only the enumeration it came from; a session ends here only through
    // kCancelAllOperations. Handle 0 matches nothing, and a handle that fits nothing still returns
    // kOk.
    HRESULT Cancel(Handle handle, uint32_t flags)
    {
        if ((flags & (kCancelEnum | kCancelAllOperations)) != 0 || (handle != 0 && handle == enumHandle_))
            StopEnumeration();
        if ((flags & kCancelAllOperations) != 0)
            StopSession();
        return kOk;
    }

    // Can be called with no enumeration running. The join waits for a query under way, and since a
    // thread cannot join itself, this is not for the enumeration thread.
    void StopEnumeration()
    {
        {
            std::lock_guard lock(mutex_);
            enumerating_ = false;
        }
        wake_.notify_all();
        if (enumThread_.joinable())
            enumThread_.join();
    }

    void StopSession()
    {
        // Set before the join: the reader leaves its loop on it, and DeliverSession then sends no
        // termination message.
        sessionStop_ = true;
        if (sessionThread_.joinable())
            sessionThread_.join();
        DropSocket();
        std::lock_guard lock(mutex_);
        // A lost connection keeps its description; only this makes GetApplicationDesc refuse
        // again.
        hasDesc_ = false;
    }

    // Joins both workers before taking deliverMutex_, which they need for a last handler call.
    // Afterwards the handler is gone, so a second Close returns kErrNotInitialized.
    HRESULT Close()
    {
        if (!handler_)
            return kErrNotInitialized;
        StopEnumeration();
        StopSession();
        std::lock_guard lock(deliverMutex_);
        closing_ = true;
        handler_ = nullptr;
        return kOk;
    }

private:
    // A frame read and not yet handed over, or the end of the reading (kinds of our own,
    // outside the wire's).
    static constexpr uint8_t kEnded = 0xFE;
    static constexpr uint8_t kLost = 0xFF;
    struct Incoming {
        uint8_t kind = kEnded;
        wire::Bytes fields;
    };
    // Payloads waiting for the handler.
    static constexpr size_t kMaxIncomingBytes = 16u << 20;
    // Frames waiting for the host: far more than a game sends while its host reads.
    static constexpr size_t kMaxOutgoingBytes = 4u << 20;

    void* context_ = nullptr;
    MessageHandler handler_ = nullptr;
    // Guards enumerating_, socket_, desc_, hasDesc_ and info_.
    std::mutex mutex_;
    // Held for as long as a handler call lasts.
    std::mutex deliverMutex_;
    std::condition_variable wake_;
    // Guards incoming_ and incomingBytes_, shared by the reader and the session thread.
    std::mutex incomingMutex_;
    std::condition_variable incomingReady_;
    std::condition_variable incomingRoom_;
    std::deque<Incoming> incoming_;
    size_t incomingBytes_ = 0;
    // Guards the outgoing queue with its byte count, both flags and outSocket_.
    std::mutex outMutex_;
    std::condition_variable outReady_;
    std::deque<wire::Bytes> out_;
    size_t outBytes_ = 0;
    bool outClosing_ = false;
    bool replyQueued_ = false;   // one keep-alive answer at most waits
    net::Socket outSocket_ = net::kInvalidSocket;
    bool enumerating_ = false;
    bool closing_ = false;
    // Atomic because the reader and the session thread test it without a lock.
    std::atomic<bool> sessionStop_{false};
    // Incremented before use, so the first handle is 1 and 0 can stand for none.
    std::atomic<Handle> nextHandle_{0};
    Handle enumHandle_ = 0;
    std::thread enumThread_;
    std::thread sessionThread_;
    // What Send and GetConnectionInfo take as "connected". It is cleared as soon as the connection
    // is lost, before the descriptor itself is closed.
    net::Socket socket_ = net::kInvalidSocket;
    ApplicationDesc desc_;
    bool hasDesc_ = false;
    ConnectionInfo info_;
};

Client::Client() : backend_(std::make_unique<ClientBackend>()) {}
// Defined here, where ClientBackend is a complete type, as the unique_ptr needs for deleting it.
Client::~Client() = default;

HRESULT Client::Initialize(void* context, MessageHandler handler, uint32_t)
{
    return backend_->Initialize(context, handler);
}

// The unnamed parameters are ignored: the retry interval comes from the TCP settings, and the
// enumeration runs until it is stopped.
HRESULT Client::EnumHosts(const ApplicationDesc& desc, const Address* host, const Address* device, uint32_t, uint32_t,
                          uint32_t, Handle* handle, uint32_t)
{
    return backend_->EnumHosts(desc, host, device, handle);
}

HRESULT Client::Connect(const ApplicationDesc& desc, const Address* host, const Address* device, Handle* handle, uint32_t)
{
    return backend_->Connect(desc, host, device, handle);
}

// Flags and time-out are ignored, so every message goes through the same ordered queue.
HRESULT Client::Send(const uint8_t* data, uint32_t size, uint32_t, Handle* handle, uint32_t)
{
    return backend_->Send(data, size, handle);
}

HRESULT Client::GetApplicationDesc(ApplicationDesc* desc, uint32_t* size, uint32_t)
{
    return backend_->GetApplicationDesc(desc, size);
}

HRESULT Client::GetConnectionInfo(ConnectionInfo* info, uint32_t) { return backend_->GetConnectionInfo(info); }

HRESULT Client::GetSPCaps(const Guid& provider, ProviderCaps* caps, uint32_t)
{
    if (!caps)
        return kErrInvalidParam;
    if (!(provider == kProviderTcpIp))
        return kErrUnsupported;
    *caps = {};
    caps->numThreads = 2;
    caps->defaultEnumCount = kInfinite;
    // Read from the settings at the time of the call, the same ones the enumeration thread uses.
    caps->defaultEnumRetryInterval = GetTcpSettings().enumRetryIntervalMs;
    caps->defaultEnumTimeout = GetTcpSettings().responseTimeoutMs;
    caps->maxEnumPayloadSize = 983;
    return kOk;
}

HRESULT Client::CancelAsyncOperation(Handle handle, uint32_t flags) { return backend_->Cancel(handle, flags); }

HRESULT Client::Close(uint32_t) { return backend_->Close(); }

} // namespace pf::dplay

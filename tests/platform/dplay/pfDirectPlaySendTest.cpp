// A host that stops reading: the client's callers never wait on it, whatever the host
// sends meanwhile (a flood of keep-alives), and once it has taken nothing for the send
// time-out the session ends as lost.
#include "platform/dplay/pfDirectPlay.h"
#include "platform/dplay/pfDirectPlayWire.h"
#include "platform/net/pfSocket.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace send_test {
namespace {

using namespace pf::dplay;
using Clock = std::chrono::steady_clock;

const Guid kApplication = {{0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6, 0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C}};

// The starting values are ones the test cannot mistake for success: connected begins as an error
// and ended as kOk, so the kOk and kErrConnectionLost expected later can only have come from the
// handler. The fields are atomic because the test's thread polls them while the handler may run on
// another.
struct Events {
    std::atomic<HRESULT> connected{kErrGeneric};
    std::atomic<HRESULT> ended{kOk};
    std::atomic<bool> terminated{false};
};

HRESULT Hear(void* context, uint32_t id, void* message)
{
    auto& events = *static_cast<Events*>(context);
    if (id == kMsgConnectComplete)
        events.connected = static_cast<const ConnectCompleteMessage*>(message)->result;
    if (id == kMsgTerminateSession) {
        // The reason is stored before the flag, so whoever sees terminated set also reads the
        // final reason.
        events.ended = static_cast<const TerminateSessionMessage*>(message)->reason;
        events.terminated = true;
    }
    return kOk;
}

TEST(pfDirectPlaySend, AHostThatStopsReadingHoldsUpNoCallerAndEndsTheSessionAsLost)
{
    // GetTcpSettings hands out a reference to shared settings, so the old values are copied here
    // and put back at the end for the tests that follow.
    const TcpSettings saved = GetTcpSettings();
    GetTcpSettings().sendTimeoutMs = 1000;
    // The bare host: it admits the client, then sends keep-alives without end and reads
    // nothing, its receive window small.
    const pf::net::Socket listener = pf::net::OpenTcp();
    // Set on the listener before it listens, because an accepted socket takes its buffer size from
    // the listener and the window is agreed during the handshake.
    const int small = 4096;
    setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_TRUE(pf::net::BindLoopback(listener, 0) && pf::net::Listen(listener, 1));
    std::atomic<bool> stop{false};
    std::atomic<size_t> keepAlives{0};
    std::thread host([&] {
        if (!pf::net::WaitReadable(listener, 10000))
            return;
        const pf::net::Socket peer = pf::net::Accept(listener);
        wire::Kind kind{};
        wire::Bytes fields;
        // The connect request is the one frame this host ever reads. After it the client's bytes
        // pile up in the kernel's buffers until the client can write no more.
        if (wire::ReceiveFrame(peer, 5000, kind, fields) && kind == wire::kConnectRequest) {
            ApplicationDesc desc;
            desc.application = kApplication;
            wire::SendAll(peer, wire::MakeFrame(wire::kConnectReply, wire::EncodeResult(kOk)));
            wire::SendAll(peer, wire::MakeFrame(wire::kDescription, wire::EncodeDescription(desc)));
            const wire::Bytes keepAlive = wire::MakeFrame(wire::kKeepAlive, {});
            // The 30 seconds outlast the 20 the sending loop below may take, so the flood lasts as
            // long as the client is tested. Each send waits 100 ms at most, which lets the loop
            // notice stop even when the client takes nothing.
            const auto end = Clock::now() + std::chrono::seconds(30);
            while (!stop && Clock::now() < end &&
                   wire::SendWithin(peer, keepAlive, 100) != wire::SendOutcome::Gone)
                ++keepAlives;
        }
        pf::net::Close(peer);
    });

    // Declared outside the client's block so that it outlives the client, whose handler writes to
    // it.
    Events events;
    {
        Client client;
        Address address;
        address.SetSP(kProviderTcpIp);
        address.AddComponent(u"hostname", std::u16string(u"127.0.0.1"));
        address.AddComponent(u"port", uint32_t{pf::net::LocalPort(listener)});
        ApplicationDesc desc;
        desc.application = kApplication;
        Handle handle = 0;
        ASSERT_EQ(client.Initialize(&events, &Hear, 0), kOk);
        ASSERT_EQ(client.Connect(desc, &address, nullptr, &handle, 0), kPending);
        ASSERT_TRUE(test::WaitUntil([&] { return events.connected.load() == kOk; }));

        // The game sends as it clicks, while the host's keep-alives pour in unanswered.
        const std::vector<uint8_t> payload(16384, 0x5A);
        auto slowest = Clock::duration::zero();
        const auto end = Clock::now() + std::chrono::seconds(20);
        // Up to 200 sends a second of 16384 bytes, about 3 MB, soon overfill the small window. The
        // result of Send is ignored here, since the session may end between the check and the
        // call.
        while (!events.terminated && Clock::now() < end) {
            const auto start = Clock::now();
            client.Send(payload.data(), static_cast<uint32_t>(payload.size()), 0, nullptr, kSendGuaranteed);
            slowest = std::max(slowest, Clock::now() - start);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(events.terminated.load()) << "the session never ended";
        EXPECT_EQ(events.ended.load(), kErrConnectionLost);
        // The bound is half the 1000 ms send time-out, so a Send that sat out the time-out would
        // be caught.
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count(), 500)
            << "a send waited on the host";
        EXPECT_GT(keepAlives.load(), 0u);
        EXPECT_EQ(client.Send(payload.data(), 1, 0, nullptr, kSendGuaranteed), kErrNoConnection);
        client.Close(0);
    }
    // The thread uses the listener and the locals by reference, so it is stopped and joined before
    // the listener closes.
    stop = true;
    host.join();
    pf::net::Close(listener);
    GetTcpSettings() = saved;
}

} // namespace
} // namespace send_test

/*
 * Drives one end of a Unix socket pair through the connection while the test writes, reads or
 * closes the other end by hand. Incoming bytes go from PeerWrite through Poll, which turns
 * complete frames into messages in queue_; outgoing ones go through SendMessage and Flush and are
 * read back raw. Setup registers the message creators before any frame is polled, because decoding
 * looks them up by id in a process-wide registry.
 */
#include "base/xException.h"
#include "engine/net/zoMessageRegistry.h"
#include "engine/net/zoSocketConnection.h"
#include "engine/net/zoSystemMessages.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace zo;
using test::ByteString;

// A message whose read fails the way a short game message does.
class UnreadableMessage : public NetMsg::Message {
public:
    static constexpr uint32_t kId = 1001;
    uint32_t GetType() const override { return kId; }
    // Poll has to catch this and carry on with the next frame; the batch test below depends on it.
    bool Read(x::Stream&) override { throw x::LightException(u"cannot read"); }
    void Write(x::Stream& stream) override { stream.WritePackedCount(kId); }
};

// The connection on one end of a socket pair; the test plays the peer on the other.
class SocketConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEngineMessages();
        // The registry is a singleton, so this creator outlives the fixture; setting it again in
        // the next SetUp just replaces it.
        NetMsg::MessageRegistry::Instance().SetCreator(UnreadableMessage::kId,
                                                       []() -> NetMsg::Message* { return new UnreadableMessage; });
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0);
        pf::net::SetNonBlocking(ends_[0], true);
        connection_ = new SocketConnection(ends_[0]);
    }
    void TearDown() override
    {
        connection_ = nullptr;
        // Tests that close the peer themselves set ends_[1] to -1, so the descriptor is not closed
        // twice.
        if (ends_[1] >= 0)
            close(ends_[1]);
    }

    void PeerWrite(const ByteString& bytes) { ASSERT_EQ(write(ends_[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    bool Poll() { return connection_->Poll(queue_); }

    ByteString Frame(NetMsg::Message&& message) { return test::Frame(nettest::MessageBytes(message)); }

    int ends_[2] = {-1, -1};
    x::H<SocketConnection> connection_;
    MessageList queue_;
};

TEST_F(SocketConnectionTest, FrameSplitAtEveryByteIsDecodedOnceWhenItsLastByteArrives)
{
    const ByteString frame = Frame(NetMsg::SessionNameChanged(u"split table"));
    // The cut runs from 1 to size - 1, so neither half is empty. One connection serves every cut,
    // so bytes left over from one frame would spoil the next.
    for (size_t cut = 1; cut < frame.size(); ++cut) {
        queue_.clear();
        PeerWrite(ByteString(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(cut)));
        ASSERT_TRUE(Poll());
        ASSERT_TRUE(queue_.empty()) << "cut " << cut;
        PeerWrite(ByteString(frame.begin() + static_cast<std::ptrdiff_t>(cut), frame.end()));
        ASSERT_TRUE(Poll());
        ASSERT_EQ(queue_.size(), 1u) << "cut " << cut;
        EXPECT_EQ(static_cast<NetMsg::SessionNameChanged&>(*queue_[0]).sessionName, u"split table");
    }
}

TEST_F(SocketConnectionTest, FramesInOneReceiveAreDecodedInOrderAndBadOnesSkipped)
{
    ByteString bytes = Frame(NetMsg::SetPlayerID(300));
    const ByteString unknown = test::Frame({0xFE, 1, 2, 3});              // no creator
    // Its length prefix still marks where it ends, so the failed read does not shift the frame
    // after it.
    const ByteString unreadable = Frame(UnreadableMessage());
    const ByteString second = Frame(NetMsg::SessionNameChanged(u"next"));
    for (const ByteString* part : {&unknown, &unreadable, &second})
        bytes.insert(bytes.end(), part->begin(), part->end());
    PeerWrite(bytes);
    ASSERT_TRUE(Poll());
    ASSERT_EQ(queue_.size(), 2u);
    EXPECT_EQ(static_cast<NetMsg::SetPlayerID&>(*queue_[0]).playerId, 300);
    EXPECT_EQ(static_cast<NetMsg::SessionNameChanged&>(*queue_[1]).sessionName, u"next");
}

TEST_F(SocketConnectionTest, RefusedLengthsDropTheConnectionWithALoggedError)
{
    struct Case {
        uint32_t length;
        bool refused;
    };
    // Accepted lengths run from 5 to 1048576 inclusive. The last case has only the top bit set and
    // would be negative if read as a signed number.
    for (const Case& c : {Case{0, true}, Case{4, true}, Case{5, false}, Case{1u << 20, false},
                          Case{(1u << 20) + 1, true}, Case{0x80000000u, true}}) {
        // A refused length ends the connection, so each case starts on a fresh socket pair.
        TearDown();
        SetUp();
        test::LogCapture log;
        // The prefix goes out low byte first. Nothing follows it, so an accepted length leaves
        // Poll waiting and returning true.
        PeerWrite({uint8_t(c.length), uint8_t(c.length >> 8), uint8_t(c.length >> 16), uint8_t(c.length >> 24)});
        EXPECT_EQ(Poll(), !c.refused) << c.length;
        EXPECT_EQ(log.Text().find("refused") != std::string::npos, c.refused) << c.length;
    }
}

TEST_F(SocketConnectionTest, PeerClosingMidFrameEndsThePollWithoutAMessage)
{
    const ByteString frame = Frame(NetMsg::SessionNameChanged(u"cut short"));
    // The bytes already written are still delivered before the end of the stream, so Poll meets a
    // partial frame and then the close.
    PeerWrite(ByteString(frame.begin(), frame.end() - 3));
    close(ends_[1]);
    ends_[1] = -1;
    EXPECT_FALSE(Poll());
    EXPECT_TRUE(queue_.empty());
}

TEST_F(SocketConnectionTest, SendThatWouldBlockIsQueuedAndFlushedWholeAndInOrder)
{
    int small = 4096;
    setsockopt(ends_[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    // 200000 UTF-16 units take 400000 bytes: far beyond the small send buffer, yet below the
    // 1048576 frame limit.
    NetMsg::SessionNameChanged big(std::u16string(200000, u'x'));
    NetMsg::SetPlayerID after(77);
    ASSERT_TRUE(connection_->SendMessage(big));
    EXPECT_GT(connection_->PendingBytes(), 0u);
    ASSERT_TRUE(connection_->SendMessage(after));

    const ByteString expected = [&] {
        ByteString all = Frame(NetMsg::SessionNameChanged(big.sessionName));
        const ByteString tail = Frame(NetMsg::SetPlayerID(77));
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    }();
    ByteString received;
    // Flush and recv alternate on one thread, each read making room for the next flush. The round
    // limit turns a stall into a failure instead of a hang.
    for (int round = 0; round < 100000 && received.size() < expected.size(); ++round) {
        ASSERT_TRUE(connection_->Flush());
        uint8_t chunk[65536];
        const ssize_t n = recv(ends_[1], chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0)
            received.insert(received.end(), chunk, chunk + n);
    }
    EXPECT_EQ(connection_->PendingBytes(), 0u);
    EXPECT_TRUE(received == expected);
}

TEST_F(SocketConnectionTest, SendToAClosedPeerFailsWithoutASignal)
{
    close(ends_[1]);
    ends_[1] = -1;
    NetMsg::SetPlayerID message(1);
    // Writing to a closed stream socket raises SIGPIPE by default, which would end the test
    // process before this check.
    EXPECT_FALSE(connection_->SendMessage(message));
}

} // namespace

/*
 * Drives the socket wrapper over the real loopback interface, with both ends of each exchange in
 * one thread. Sockets bind to port 0 and the other end asks LocalPort for the number the system
 * chose, so runs do not compete for a fixed port. A failed call gives -1, and LastSocketError is
 * read straight after it, before another call can change the reason.
 */
#include "platform/net/pfSocket.h"

#include <gtest/gtest.h>

namespace {

using namespace pf::net;

TEST(pfSocket, LookupGivesDottedAddressesAndRefusesEmptyOrUnknownNames)
{
    std::array<uint8_t, 4> address{};
    ASSERT_TRUE(LookupHost("127.0.0.1", address));
    EXPECT_EQ(address, (std::array<uint8_t, 4>{127, 0, 0, 1}));
    EXPECT_FALSE(LookupHost("", address));
    // The .invalid domain is reserved, so this name should have no address on whatever network the
    // test runs.
    EXPECT_FALSE(LookupHost("no-such-host.invalid", address));
}

TEST(pfSocket, AddressKeepsTheWireOrder)
{
    // The two bytes of 0x1234 differ, so a port stored in a little-endian host's order would show
    // up as 0x34 0x12.
    const SocketAddress address = SocketAddress::Make({10, 1, 2, 3}, 0x1234);
    EXPECT_EQ(address.bytes[2], 0x12);
    EXPECT_EQ(address.bytes[3], 0x34);
    EXPECT_EQ(address.Port(), 0x1234);
    EXPECT_EQ(address.Address(), (std::array<uint8_t, 4>{10, 1, 2, 3}));
    // In an IPv4 socket address these eight bytes are padding after family, port and address.
    for (size_t i = 8; i < 16; ++i)
        EXPECT_EQ(address.bytes[i], 0);
}

TEST(pfSocket, TcpLoopbackExchangeAndErrorsAfterThePeerLeaves)
{
    const Socket listener = OpenTcp();
    ASSERT_TRUE(BindLoopback(listener, 0));
    ASSERT_TRUE(Listen(listener, 1));
    const Socket client = OpenTcp();
    // Connect can finish before Accept is called, since the system completes the handshake into
    // the listener's queue; that is why one thread is enough.
    ASSERT_TRUE(Connect(client, SocketAddress::Make({127, 0, 0, 1}, LocalPort(listener))));
    const Socket server = Accept(listener);
    ASSERT_NE(server, kInvalidSocket);

    ASSERT_TRUE(SetNonBlocking(client, true));
    char byte = 0;
    // Nothing has been sent yet, so a socket still in blocking mode would hang here.
    EXPECT_EQ(Receive(client, &byte, 1), -1);
    EXPECT_EQ(LastSocketError(), SocketError::WouldBlock);

    EXPECT_EQ(Send(server, "ab", 2), 2);
    ASSERT_TRUE(WaitReadable(client, 1000));
    char two[2] = {};
    EXPECT_EQ(Receive(client, two, 2), 2);
    EXPECT_EQ(std::string(two, 2), "ab");

    Close(server);
    ASSERT_TRUE(WaitReadable(client, 1000));
    // Zero means the peer ended the stream in order; an error would be -1.
    EXPECT_EQ(Receive(client, &byte, 1), 0);
    // Writing into a closed connection fails; it never raises a signal.
    int64_t result = 0;
    // The first sends may still succeed, because the system just queues the byte and learns of the
    // reset later; hence the repeated tries.
    for (int i = 0; i < 100 && result >= 0; ++i)
        result = Send(client, "x", 1);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(LastSocketError(), SocketError::ConnectionReset);
    Close(client);
    Close(listener);
}

TEST(pfSocket, UdpReceiveTimesOutAndReportsTheSender)
{
    const Socket a = OpenUdp();
    const Socket b = OpenUdp();
    ASSERT_TRUE(BindLoopback(a, 0));
    ASSERT_TRUE(BindLoopback(b, 0));
    ASSERT_TRUE(SetReceiveTimeout(a, 50));
    uint8_t buffer[16];
    SocketAddress from;
    EXPECT_EQ(ReceiveFrom(a, buffer, sizeof buffer, from), -1);
    EXPECT_EQ(LastSocketError(), SocketError::WouldBlock);

    EXPECT_EQ(SendTo(b, "hi", 2, SocketAddress::Make({127, 0, 0, 1}, LocalPort(a))), 2);
    EXPECT_EQ(ReceiveFrom(a, buffer, sizeof buffer, from), 2);
    EXPECT_EQ(from, SocketAddress::Make({127, 0, 0, 1}, LocalPort(b)));
    Close(a);
    Close(b);
}

} // namespace

#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pf::net {

using Socket = int;
constexpr Socket kInvalidSocket = -1;

// What a failed call left behind, in the terms the transports tell apart.
enum class SocketError : uint8_t { None, WouldBlock, ConnectionReset, TimedOut, Other };
SocketError LastSocketError();   // of the calling thread's last failed call here

// An IPv4 socket address in its 16-byte wire order: family, port (network order), the
// four address bytes, eight zeros. Entries are told apart by all 16 bytes.
struct SocketAddress {
    std::array<uint8_t, 16> bytes{};

    static SocketAddress Make(const std::array<uint8_t, 4>& address, uint16_t port);
    std::array<uint8_t, 4> Address() const { return {bytes[4], bytes[5], bytes[6], bytes[7]}; }
    uint16_t Port() const { return static_cast<uint16_t>(bytes[2] << 8 | bytes[3]); }
    friend bool operator==(const SocketAddress&, const SocketAddress&) = default;
};

Socket OpenTcp();
Socket OpenUdp();
void Close(Socket socket);

// Port 0 lets the system choose.
bool BindAny(Socket socket, uint16_t port);
bool BindLoopback(Socket socket, uint16_t port);
bool Listen(Socket socket, int backlog);
Socket Accept(Socket socket, SocketAddress* peer = nullptr);
uint16_t LocalPort(Socket socket);   // 0 when unbound or unknown

// Blocking connect.
bool Connect(Socket socket, const SocketAddress& address);

bool SetNonBlocking(Socket socket, bool on);
bool SetNoDelay(Socket socket, bool on);
bool SetBroadcast(Socket socket, bool on);
// The kernel's send buffer for the socket, in bytes (the kernel may round it).
bool SetSendBuffer(Socket socket, int bytes);
bool SetReuseAddress(Socket socket, bool on);
bool SetReceiveTimeout(Socket socket, int32_t milliseconds);

// The bytes moved, 0 for a closed peer (Receive), or -1 with LastSocketError.
int64_t Send(Socket socket, const void* data, size_t size);
int64_t Receive(Socket socket, void* data, size_t size);
int64_t SendTo(Socket socket, const void* data, size_t size, const SocketAddress& to);
int64_t ReceiveFrom(Socket socket, void* data, size_t size, SocketAddress& from);

// Waits until the socket can be read (or the peer closed); false on time-out.
bool WaitReadable(Socket socket, int32_t milliseconds);

// The first IPv4 address of a host name or dotted address; false when there is none.
bool LookupHost(const std::string& host, std::array<uint8_t, 4>& address);

} // namespace pf::net

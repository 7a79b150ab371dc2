#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pf {

class FtpConnection;

// How a connection is made. Passive mode always; TLS (explicit FTPS) whenever the server
// offers it, with the certificate checked against the system's authorities or caFile.
struct FtpOptions {
    uint16_t port = 21;
    std::string caFile;              // extra authority for a private server; empty: system store
    bool requireTls = false;         // refuse a server that does not offer TLS
    long connectTimeoutSeconds = 20;
    long stallTimeoutSeconds = 30;   // a transfer that moves nothing this long fails
    // When it turns true, whatever the connection waits for (the server, a connect, the
    // next bytes) fails within a tenth of a second with kCancelledError.
    const std::atomic<bool>* cancel = nullptr;
};

inline constexpr char kCancelledError[] = "cancelled";

// One file opened for reading on the server. While it is open it holds its connection;
// a connection has at most one open file, as an FTP session can carry one transfer.
class FtpFile {
public:
    ~FtpFile();
    FtpFile(const FtpFile&) = delete;
    FtpFile& operator=(const FtpFile&) = delete;

    // The size the server reported for the file; false when it reported none.
    bool GetSize(uint64_t& size) const;

    // Up to `capacity` bytes of the file. True with 0 bytes at the end of the file; false
    // when the transfer failed (the connection's last error says why).
    bool Read(void* buffer, uint32_t capacity, uint32_t& received);

private:
    friend class FtpConnection;
    explicit FtpFile(FtpConnection& connection) : connection_(connection) {}

    FtpConnection& connection_;
};

// A logged-in FTP session. Folders named here are server paths with '/'; a folder that
// starts with '/' is taken from the server's root, any other from the current folder.
class FtpConnection {
public:
    ~FtpConnection();
    FtpConnection(const FtpConnection&) = delete;
    FtpConnection& operator=(const FtpConnection&) = delete;

    bool GetCurrentDirectory(std::u16string& folder) const;
    bool SetCurrentDirectory(const std::u16string& folder);

    // Null when the file cannot be opened (missing, refused, or another file still open).
    std::unique_ptr<FtpFile> OpenFile(const std::u16string& remotePath);

    // The whole remote file into the local file (a native path), created or replaced.
    // A failed transfer leaves whatever arrived; callers that care write to a temporary.
    bool GetFile(const std::u16string& remotePath, const std::u16string& localPath);

    // The last failure: curl's reason and the server's last reply. Never holds the password.
    const std::string& GetLastError() const { return lastError_; }
    bool UsesTls() const;

private:
    friend class FtpFile;
    friend std::unique_ptr<FtpConnection> FtpConnect(const std::u16string&, const std::u16string&,
                                                     const std::u16string&, const FtpOptions&, std::string&);
    struct Impl;
    explicit FtpConnection(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
    std::string lastError_;
};

// Connects and logs in (InternetConnect for the FTP service). Null on failure, with the
// reason in `error`. The host is a name or an address, without scheme, user or path.
std::unique_ptr<FtpConnection> FtpConnect(const std::u16string& host, const std::u16string& user,
                                          const std::u16string& password, const FtpOptions& options,
                                          std::string& error);

} // namespace pf

#pragma once
#include "tests/support/ChildProcess.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace test {

struct FtpServerOptions {
    std::string user = "player";
    std::string password = "s3cret pass";
    // TLS runs on vsftpd with a fresh self-signed certificate and anonymous logins
    // (user "anonymous"); sizeDelta and throttling are pyftpdlib's only.
    bool tls = false;
    bool requireTls = false;    // refuse plain logins and plain data connections
    int64_t sizeDelta = 0;      // added to every size the server reports, to fake a liar
    int throttleBytesPerSecond = 0;   // 0: as fast as it goes
};

// A real FTP server (pyftpdlib under Debian's python3) on 127.0.0.1 and a port of its
// own choosing, serving `root` read-only. It dies with the test: it also ends when the
// pipe to its standard input closes.
class FtpServer {
public:
    explicit FtpServer(std::filesystem::path root, FtpServerOptions options = {});
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    bool Running() const { return port_ != 0; }
    const std::string& Error() const { return error_; }
    uint16_t Port() const { return port_; }
    const FtpServerOptions& Options() const { return options_; }
    // The certificate to trust when TLS is on (empty otherwise).
    const std::string& CaFile() const { return caFile_; }
    // The server stops answering, with every connection left open, as a hung server
    // does; Thaw lets it go on.
    void Freeze();
    void Thaw();

private:
    void StartPyftpdlib(const std::filesystem::path& root);
    void StartVsftpd(const std::filesystem::path& root);
    void StopGroup();

    FtpServerOptions options_;
    std::filesystem::path scratch_;
    std::string caFile_;
    std::string error_;
    int pid_ = -1;
    int stdinPipe_ = -1;
    uint16_t port_ = 0;
};

} // namespace test

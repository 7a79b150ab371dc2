#include "tests/support/HttpServerProcess.h"

#include "tests/support/FtpServer.h"

#include <filesystem>
#include <fstream>

namespace test {

HttpServerProcess::HttpServerProcess()
{
    port_ = UnusedLoopbackPort();
    running_ = !folder_.Native().empty() &&
               process_.Start({"/usr/bin/python3", "-m", "http.server", std::to_string(port_), "--bind", "127.0.0.1",
                               "--directory", folder_.Native()}) &&
               ChildProcess::WaitAccepting(port_, 10000);
}

void HttpServerProcess::WriteFile(const std::string& relativePath, const std::string& content)
{
    const std::filesystem::path path = std::filesystem::path(folder_.Native()) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace test

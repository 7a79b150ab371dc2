#include "tests/support/HttpServerProcess.h"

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
    const size_t slash = relativePath.rfind('/');
    if (slash != std::string::npos)
        folder_.MakeFolder(relativePath.substr(0, slash));
    folder_.Write(relativePath, content);
}

} // namespace test

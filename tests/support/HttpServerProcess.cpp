/*
 * Serves a scratch folder over HTTP from a python3 child process started in the constructor; files
 * written later go into that same folder.
 */
#include "tests/support/HttpServerProcess.h"

namespace test {

HttpServerProcess::HttpServerProcess()
{
    Start({"/usr/bin/python3", "-m", "http.server", std::to_string(Port()), "--bind", "127.0.0.1", "--directory",
           folder_.Native()});
}

void HttpServerProcess::WriteFile(const std::string& relativePath, const std::string& content)
{
    // "a/b/c.txt" makes "a/b" first; a bare name needs no folder.
    const size_t slash = relativePath.rfind('/');
    if (slash != std::string::npos)
        folder_.MakeFolder(relativePath.substr(0, slash));
    folder_.Write(relativePath, content);
}

} // namespace test

#pragma once
#include "tests/support/LoopbackPeer.h"

#include <string>

namespace test {

// A real HTTP server (Debian's python3 -m http.server) on 127.0.0.1 and a port the
// test picked, serving a scratch folder. A request line naming an absolute URI
// "http://host/path" is served from the folder's "http:/host/path".
class HttpServerProcess : public LoopbackPeer {
public:
    HttpServerProcess();
    const std::string& Folder() const { return folder_.Native(); }
    // Writes a file below the folder, making its folders.
    void WriteFile(const std::string& relativePath, const std::string& content);
};

} // namespace test

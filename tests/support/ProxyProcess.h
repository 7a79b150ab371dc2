#pragma once
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <string>

namespace test {

// A real HTTP proxy (Debian's tinyproxy) on 127.0.0.1 and a port the test picked,
// allowing CONNECT to one loopback port only.
class ProxyProcess {
public:
    explicit ProxyProcess(uint16_t connectPort);
    bool Running() const { return running_; }
    uint16_t Port() const { return port_; }

private:
    TempFolder folder_;
    ChildProcess process_;
    uint16_t port_ = 0;
    bool running_ = false;
};

} // namespace test

#pragma once
#include "tests/support/LoopbackPeer.h"

#include <cstdint>

namespace test {

// A real HTTP proxy (Debian's tinyproxy) on 127.0.0.1 and a port the test picked,
// allowing CONNECT to one loopback port only.
class ProxyProcess : public LoopbackPeer {
public:
    explicit ProxyProcess(uint16_t connectPort);
};

} // namespace test

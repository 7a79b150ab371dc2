#pragma once
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// A real peer program serving on 127.0.0.1 at a port picked for it, with a scratch
// folder of its own for its files; the program ends before its folder goes.
class LoopbackPeer {
public:
    bool Running() const { return running_; }
    uint16_t Port() const { return port_; }
    // Ends the program now (SIGTERM, then waited for), as a server that goes away.
    void StopProgram()
    {
        process_.Stop();
        running_ = false;
    }

protected:
    LoopbackPeer() : port_(UnusedLoopbackPort()) {}

    // Starts the program and waits until it accepts on the port.
    void Start(const std::vector<std::string>& args)
    {
        running_ = !folder_.Native().empty() && process_.Start(args) && ChildProcess::WaitAccepting(port_, 10000);
    }

    TempFolder folder_;

private:
    ChildProcess process_;
    uint16_t port_ = 0;
    bool running_ = false;
};

} // namespace test

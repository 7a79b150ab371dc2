#pragma once
#include <string>

namespace pf {

// The running system's name, release, build and machine, as uname gives them.
struct SystemName {
    bool known = false;
    std::string name;      // "Linux"
    std::string release;   // "6.1.0-18-amd64"
    std::string build;     // "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)"
    std::string machine;   // "x86_64"
};

SystemName GetSystemName();

} // namespace pf

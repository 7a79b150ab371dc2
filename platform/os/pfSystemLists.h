#pragma once
#include <functional>
#include <string>
#include <vector>

namespace pf {

// Where the machine's processes and services are read from; tests point them elsewhere.
struct SystemListRoots {
    std::string processes = "/proc";
    std::vector<std::string> unitFolders = {"/usr/lib/systemd/system", "/etc/systemd/system"};
};
SystemListRoots& GetSystemListRoots();

// Each running process's executable name, in process-id order. False when the process
// folder cannot be read; a process that ends while it is read is left out.
bool ListProcessNames(const std::function<void(const std::string&)>& line);

// Each service unit as "name - description", in name order; a unit of a later folder
// stands in for one of the same name in an earlier one. False when no folder can be read.
bool ListServiceUnits(const std::function<void(const std::string&)>& line);

} // namespace pf

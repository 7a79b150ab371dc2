/*
 * Passes a port list between threads by atomic pointer; only the pointer is stored, so the list
 * must outlive its use.
 */
#include "script/console/zoSerialPorts.h"

#include <atomic>

namespace zo {

namespace {
std::atomic<const std::vector<SerialPortEntry>*> g_ports{nullptr};
}

const std::vector<SerialPortEntry>* GetSerialPorts() { return g_ports.load(std::memory_order_acquire); }

void SetSerialPorts(const std::vector<SerialPortEntry>* ports) { g_ports.store(ports, std::memory_order_release); }

} // namespace zo

#pragma once
#include <string>
#include <vector>

namespace zo {

// A serial port the network transport can dial through: the name is "COM" followed by the
// port number, the device its system identifier.
struct SerialPortEntry {
    std::u16string name;
    std::u16string device;
};

// The transport's list of serial ports, which the console environment consults when it
// creates "com:port"; null while the transport has not listed them.
const std::vector<SerialPortEntry>* GetSerialPorts();
void SetSerialPorts(const std::vector<SerialPortEntry>* ports);

} // namespace zo

#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pf {

// What the system tells of its disks, read from the texts of sysfs only: no device is
// opened, nothing is written, no privilege is needed. The texts are 8-bit as the system
// gives them, trailing blanks removed, at most kMaxDiskText characters.
struct DiskInfo {
    std::string name;       // "sda", "nvme0n1"
    std::string serial;     // empty when the system knows none
    std::string model;
    std::string revision;
    bool removable = false;
    uint64_t sizeBytes = 0;
};

constexpr size_t kMaxDiskText = 1023;

// The disks under the given block folder in name order, without those that have no
// device behind them (loop, ram, zram, device-mapper, software RAID). The serial comes
// from the device's serial text, else the disk's own (virtio), else the device's unit
// serial number page.
std::vector<DiskInfo> ListDisks(const std::string& blockFolder = "/sys/block");

// The first line of the machine's identity file, blanks removed; empty when missing.
std::string ReadMachineIdText(const std::string& path = "/etc/machine-id");

} // namespace pf

#pragma once
#include "platform/os/pfRegistry.h"

#include <cstdint>
#include <string>

namespace x {

// A registry key being read, over the file-backed store of platform/os. The store can
// only be read: asking for write access fails to open.
class RegistryKey {
public:
    static constexpr uint32_t kRead = 0x20019;
    static constexpr uint32_t kWrite = 0x20006;

    RegistryKey() = default;
    explicit RegistryKey(pf::RegistryRoot root) : parent(root) {}
    ~RegistryKey() { Close(); }

    // "Failed to open registry key (" + subKey + ")"
    void Open(const std::u16string& subKey, uint32_t access = kRead);
    // A text value, with %NAME% references expanded when it is stored as such.
    // "Failed to obtain registry key value size(" + name + ")" when there is none,
    // "Invalid registry key value type(" + name + ")" when it holds no text. The key
    // stays open after a failure.
    std::u16string ReadString(const std::u16string& valueName);
    void Close();

    pf::RegistryRoot parent = pf::RegistryRoot::LocalMachine;

private:
    bool open_ = false;
    pf::RegistryValues values_;
};

} // namespace x

#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace test {

// A fresh folder under the system's temporary folder, removed with everything in it
// when the object dies. Names are relative to it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Native() const { return root_; }            // "/tmp/vk-XXXXXX"
    std::string Native(const std::string& name) const { return root_ + "/" + name; }
    std::u16string Path(const std::u16string& name = {}) const;    // root + '/' + name

    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    void Write(const std::string& name, const std::string& bytes) const;
    std::vector<uint8_t> Read(const std::string& name) const;       // empty when missing
    bool Exists(const std::string& name) const;
    void MakeFolder(const std::string& name) const;
    // Sets the last-write time to the given seconds since 1970.
    void SetTime(const std::string& name, int64_t seconds) const;

private:
    std::string root_;
};

std::vector<uint8_t> Bytes(std::initializer_list<int> values);

} // namespace test

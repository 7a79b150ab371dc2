#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace test {

// Writes DFF archives in memory: the entries in the order they were added (folders
// made on the way), their contents after the table in the same order. Raw entries and
// a changed magic or version make the broken archives.
class DffBuilder {
public:
    DffBuilder();
    ~DffBuilder();
    DffBuilder(const DffBuilder&) = delete;
    DffBuilder& operator=(const DffBuilder&) = delete;

    // path uses '\' between folders: data\a.txt.
    DffBuilder& File(const std::u16string& path, const std::string& contents);
    // An entry whose size and offset are given as they stand; no contents are written.
    DffBuilder& RawFile(const std::u16string& path, uint32_t size, uint32_t offset);
    DffBuilder& Magic(const std::string& magic);
    DffBuilder& Version(uint8_t version);
    // Bytes put between the table and the first contents.
    DffBuilder& Gap(uint32_t bytes);

    std::vector<uint8_t> Build() const;

private:
    struct Node;
    Node& Place(const std::u16string& path);

    Node* root_;
    std::string magic_ = "DFF";
    uint8_t version_ = 3;
    uint32_t gap_ = 0;
};

} // namespace test

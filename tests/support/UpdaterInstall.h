#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

// The standard CRC-32 of a text, by zlib: the peer the updater's lists are checked against.
uint32_t ZlibCrc(const std::string& bytes);

// The bytes of a "list.dat": records of path length, UTF-16LE path, CRC and size.
class UpdateListBuilder {
public:
    UpdateListBuilder& Add(const std::u16string& path, uint32_t crc, uint32_t size);
    UpdateListBuilder& Add(const std::u16string& path, const std::string& content)
    {
        return Add(path, ZlibCrc(content), static_cast<uint32_t>(content.size()));
    }
    UpdateListBuilder& Raw(const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::string ReadBytes(const std::filesystem::path& path);
// A list path ("textures\a.dds") below a folder, with slashes.
std::filesystem::path Below(const std::filesystem::path& folder, const std::u16string& listPath);

// "updateserver.xml" with the four settings.
void WriteServerSettings(const std::filesystem::path& file, const std::string& address, const std::string& login,
                         const std::string& password, const std::string& dir);

// The stand-in client: a program that writes the arguments it was started with, one a
// line, to "client-args.txt" in its current folder.
void WriteStandInClient(const std::filesystem::path& program);
// What the stand-in recorded, once it ran; waits for it at most `patience`. False when
// it never ran.
bool WaitForClientArguments(const std::filesystem::path& folder, std::vector<std::string>& arguments,
                            std::chrono::milliseconds patience = std::chrono::milliseconds(10000));

// Changes the current folder while it lives.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path previous_;
};

// Files below a folder whose name holds `part` (leftovers of interrupted writes).
std::vector<std::filesystem::path> FilesNamedLike(const std::filesystem::path& folder, const std::string& part);

} // namespace test

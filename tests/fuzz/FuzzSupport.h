#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// The harness's own data folder: made once under the system's temporary folder, made the
// current folder (the program reads its data from there) and removed at exit. Answers
// its path with a closing '/'.
const std::string& DataFolder();

// Makes the data folder the program's one pack, as the start-up makes the program's
// folder: names are then found through the pack manager.
void UseDataPack();

// Writes the bytes as a file of the data folder (folders on the way are made).
void WriteFile(const std::string& name, const uint8_t* data, size_t size);
void WriteFile(const std::string& name, const std::string& bytes);
inline void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    WriteFile(name, bytes.data(), bytes.size());
}

// Writes a seed file; the seed programs call it.
void WriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes);
void WriteSeed(const std::string& folder, const std::string& name, const std::string& bytes);

// Little-endian UTF-16 with the byte-order mark FF FE, as the program writes its text.
std::vector<uint8_t> Utf16File(const std::u16string& text);

} // namespace fuzz

#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test {

// Whether `bytes` equal the file kept in the source tree at `path` (relative to the
// tree's root). Kept files are seeds and golden forms that must stay what the writers
// write; a run with VK_WRITE_GOLDEN_FILES=1 writes them anew instead.
inline ::testing::AssertionResult MatchesKeptFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const char* source = std::getenv("VK_SOURCE_DIR");
    const std::string full = std::string(source ? source : ".") + "/" + path;
    if (const char* write = std::getenv("VK_WRITE_GOLDEN_FILES"); write && write[0] == '1') {
        std::ofstream out(full, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return out ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "cannot write " << full;
    }
    std::ifstream in(full, std::ios::binary);
    const std::vector<uint8_t> kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (kept != bytes)
        return ::testing::AssertionFailure() << full << " differs from what was written (" << kept.size()
                                             << " bytes kept, " << bytes.size() << " written)";
    return ::testing::AssertionSuccess();
}

} // namespace test

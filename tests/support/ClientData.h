#pragma once
// Header only, and without gtest, so that the benchmarks can use it too.
// The client's data folders a controller reads, linked into the folder that is to be its
// current one. The table's scenes stay out: a practice table then loads nothing and logs it.
#include <filesystem>

namespace test {

inline void LinkClientData(const std::filesystem::path& data, const std::filesystem::path& into)
{
    for (const char* part : {"ui", "language", "textures", "engine", "sounds"})
        if (std::filesystem::exists(data / part))
            std::filesystem::create_directory_symlink(data / part, into / part);
}

} // namespace test

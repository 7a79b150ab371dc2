#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test {

// Things that stand where a settings file lies and still do not open to be read: what a
// reader must keep as it found them. A file without the right to read is one of them
// only where the tests' user cannot read it anyway (root reads everything).
struct UnreadablePath {
    const char* what;
    void (*make)(const std::string& path);
};

inline std::vector<UnreadablePath> UnreadablePaths(const std::string& scratch)
{
    std::vector<UnreadablePath> paths = {
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"a loop of links", [](const std::string& p) { std::filesystem::create_symlink(p, p); }},
        {"a link to nothing", [](const std::string& p) { std::filesystem::create_symlink(p + ".gone", p); }},
    };
    // Whether a file without the read right still opens for this user.
    const std::string probe = scratch + "/unreadable.probe";
    std::ofstream(probe) << "x";
    ::chmod(probe.c_str(), 0);
    std::FILE* opened = std::fopen(probe.c_str(), "rb");
    const bool readsAnyway = opened != nullptr;
    if (opened)
        std::fclose(opened);
    std::filesystem::remove(probe);
    if (!readsAnyway)
        paths.push_back({"a file without the right to read", [](const std::string& p) {
                             std::ofstream(p) << "kept";
                             ::chmod(p.c_str(), 0);
                         }});
    return paths;
}

// Puts the path back to nothing, whatever stands there.
inline void RemovePath(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path, ignored);
}

} // namespace test

/*
 * Gives the harnesses a temporary folder to read from and writes their input and seed files. The
 * folder is made on the first call of DataFolder, which both UseDataPack and WriteFile go through,
 * so either may come first. Seeds bypass it and go where the caller says.
 */
#include "tests/fuzz/FuzzSupport.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fuzz {

namespace {

struct Folder {
    std::string path;
    Folder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vk-fuzz-XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable string.
        if (!::mkdtemp(pattern.data()))
            std::abort();   // a harness without its folder would test nothing
        path = pattern + "/";
        if (::chdir(path.c_str()) != 0)
            std::abort();
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

void Write(const std::filesystem::path& file, const void* data, size_t size)
{
    // A failure here is not lost: the file then cannot open, and the stream check below aborts.
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        std::abort();
}

} // namespace

const std::string& DataFolder()
{
    // Built once and destroyed at normal exit; an abort skips the destructor and leaves the folder
    // behind.
    static const Folder folder;
    return folder.path;
}

void UseDataPack()
{
    DataFolder();
    // Each call installs another manager, so a harness calls this once, not per input.
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(new x::Win32Pack);
}

void WriteFile(const std::string& name, const uint8_t* data, size_t size) { Write(DataFolder() + name, data, size); }

void WriteFile(const std::string& name, const std::string& bytes) { Write(DataFolder() + name, bytes.data(), bytes.size()); }

void WriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    // A relative folder is resolved against the current folder, which DataFolder changes.
    Write(std::filesystem::path(folder) / name, bytes.data(), bytes.size());
}

void WriteSeed(const std::string& folder, const std::string& name, const std::string& bytes)
{
    Write(std::filesystem::path(folder) / name, bytes.data(), bytes.size());
}

std::vector<uint8_t> Utf16File(const std::u16string& text)
{
    std::vector<uint8_t> bytes{0xFF, 0xFE};
    for (char16_t c : text) {
        // Low byte first: U+0416 becomes 16 04. Surrogates pass through as two separate units.
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

} // namespace fuzz

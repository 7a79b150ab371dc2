/*
 * Makes a uniquely named folder on disk and resolves plain names against it, so that tests can
 * write, read and probe files without meeting another test's. The constructor settles root_, every
 * other member builds its path from it, and the destructor deletes the whole tree.
 */
#include "tests/support/TempFolder.h"

#include "platform/os/pfUtf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <sys/stat.h>

namespace test {

TempFolder::TempFolder()
{
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the X's in place, so the
    // pattern must be writable and root_ is taken from it only afterwards.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vk-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        ADD_FAILURE() << "cannot make a temporary folder";
    root_ = pattern;
}

TempFolder::~TempFolder()
{
    // With an error_code, remove_all reports failure there instead of throwing out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::u16string TempFolder::Path(const std::u16string& name) const
{
    return pf::Utf8ToUtf16(root_) + u"/" + name;
}

void TempFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    std::ofstream out(Native(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const
{
    Write(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> TempFolder::Read(const std::string& name) const
{
    std::ifstream in(Native(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempFolder::Exists(const std::string& name) const
{
    struct stat st;
    // stat follows links, so a link to nothing counts as missing.
    return ::stat(Native(name).c_str(), &st) == 0;
}

void TempFolder::MakeFolder(const std::string& name) const
{
    std::filesystem::create_directories(Native(name));
}

void TempFolder::SetTime(const std::string& name, int64_t seconds) const
{
    // The access time is set along with the write time.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, Native(name).c_str(), times, 0);
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    // Keeps the low eight bits: 255 and -1 both give 0xFF.
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

} // namespace test

#include "tests/support/UpdaterInstall.h"

#include <sys/stat.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace test {

uint32_t ZlibCrc(const std::string& bytes)
{
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    // Low byte first whatever the host's order: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

UpdateListBuilder& UpdateListBuilder::Add(const std::u16string& path, uint32_t crc, uint32_t size)
{
    // The length counts bytes, not characters, and no terminator follows: "a.b" gives 6, then six
    // bytes of path.
    PutU32(bytes_, static_cast<uint32_t>(path.size() * 2));
    for (char16_t c : path) {
        bytes_.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes_.push_back(static_cast<uint8_t>(c >> 8));
    }
    PutU32(bytes_, crc);
    PutU32(bytes_, size);
    return *this;
}

UpdateListBuilder& UpdateListBuilder::Raw(const std::vector<uint8_t>& bytes)
{
    // Adds no length or other framing, so a test can append a cut or malformed record.
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // A bare file name has no parent folder to make.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are handed over before
    // the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path Below(const std::filesystem::path& folder, const std::u16string& listPath)
{
    // On POSIX a backslash is an ordinary character, so without this "textures\a.dds" would name a
    // single file instead of a file in a folder.
    std::u16string path = listPath;
    for (char16_t& c : path)
        if (c == u'\\')
            c = u'/';
    return folder / std::filesystem::path(path);
}

void WriteServerSettings(const std::filesystem::path& file, const std::string& address, const std::string& login,
                         const std::string& password, const std::string& dir)
{
    // The values go in as they stand, so a quote or ampersand in one must already be escaped.
    WriteBytes(file, "<UpdateServerInfoLoader address=\"" + address + "\" login=\"" + login +
                         "\" password=\"" + password + "\" dir=\"" + dir + "\" />\n");
}

void WriteStandInClient(const std::filesystem::path& program)
{
    // The arguments are gathered under a temporary name and renamed last, so client-args.txt is
    // complete once it appears. The leading ": >" creates the file even when there are no
    // arguments.
    WriteBytes(program, "#!/bin/sh\n: > client-args.tmp\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> client-args.tmp; "
                        "done\nmv client-args.tmp client-args.txt\n");
    chmod(program.c_str(), 0755);
}

bool WaitForClientArguments(const std::filesystem::path& folder, std::vector<std::string>& arguments,
                            std::chrono::milliseconds patience)
{
    const auto until = std::chrono::steady_clock::now() + patience;
    const std::filesystem::path file = folder / "client-args.txt";
    // Existence is enough to look for, because the script renames its finished file into place.
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Reached only on success; after a timeout the caller's list keeps its old content.
    arguments.clear();
    std::istringstream lines(ReadBytes(file));
    for (std::string line; std::getline(lines, line);)
        arguments.push_back(line);
    return true;
}

// The old folder is saved before the body changes it. The current folder belongs to the whole
// process, so relative paths in other threads move too.
CurrentFolder::CurrentFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path())
{
    std::filesystem::current_path(folder);
}

CurrentFolder::~CurrentFolder()
{
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

std::vector<std::filesystem::path> FilesNamedLike(const std::filesystem::path& folder, const std::string& part)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename().string().find(part) != std::string::npos)
            found.push_back(entry.path());
    return found;
}

} // namespace test

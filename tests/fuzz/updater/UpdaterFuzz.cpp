// Random bytes as the updater's two files from outside, in its installation folder: the
// first byte picks which one they are, "list.dat" (as fetched from the update server) or
// "updateserver.xml"; the other holds a sound example. The settings are loaded as the
// updater loads them, the server's address taken apart, and the list read against the
// installation's files. Every entry the list yields must name a place inside the
// installation.
#include "base/xException.h"
#include "platform/os/pfUtf8.h"
#include "tests/fuzz/FuzzSupport.h"
#include "updater/ftp_update_connection.h"
#include "updater/update_list.h"
#include "updater/update_server_info.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace updater;

const char kSettings[] = "<UpdateServerInfoLoader address=\"ftp://127.0.0.1:2121\" login=\"player\" "
                         "password=\"secret\" dir=\"update\" />";

std::vector<uint8_t> SmallList()
{
    std::vector<uint8_t> bytes;
    auto u32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const std::u16string path = u"data\\a.txt";
    u32(static_cast<uint32_t>(path.size() * 2));
    for (char16_t c : path) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    u32(0x12345678);
    u32(5);
    return bytes;
}

// Relative, without a drive, a colon, a NUL or a ".." component.
bool Inside(const std::u16string& path)
{
    if (path.empty() || path[0] == u'\\' || path[0] == u'/')
        return false;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && (path[i] == u':' || path[i] == 0))
            return false;
        if (i == path.size() || path[i] == u'\\' || path[i] == u'/') {
            if (path.compare(start, i - start, u"..") == 0)
                return false;
            start = i + 1;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        fuzz::DataFolder();
        fuzz::WriteFile("data/a.txt", "hello");
        fuzz::WriteFile("quenlo", "the updater itself");
        return true;
    }();
    (void)ready;
    if (size < 1 || size > 1 << 16)
        return 0;
    const bool list = data[0] & 1;
    if (list) {
        fuzz::WriteFile("list.dat", data + 1, size - 1);
        fuzz::WriteFile("updateserver.xml", kSettings);
    } else {
        fuzz::WriteFile("list.dat", SmallList());
        fuzz::WriteFile("updateserver.xml", data + 1, size - 1);
    }
    x::H<UpdateServerInfoLoader> settings;
    try {
        settings = LoadServerSettings();
    } catch (const x::Exception&) {
        return 0;
    }
    if (!settings)
        return 0;
    FtpUpdateConnection connection([](double) {}, u"quenlo", settings->address, settings->login, settings->password,
                                   settings->dir);
    (void)connection.GetHost();
    (void)connection.GetPort();
    std::vector<UpdateListEntry> entries;
    if (!connection.ReadList(entries))
        return 0;
    for (const UpdateListEntry& entry : entries) {
        if (!Inside(entry.path)) {
            std::fprintf(stderr, "the list names a place outside the installation: %s\n",
                         pf::Utf16ToUtf8(entry.path).c_str());
            std::abort();
        }
        (void)ToRemotePath(entry.path);
    }
    return 0;
}

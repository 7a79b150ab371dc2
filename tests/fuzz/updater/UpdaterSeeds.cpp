// Seeds of the updater's files: lists written by the list builder of the updater's tests
// (first byte 1) and server settings written by the settings writer (first byte 0).
#include "platform/os/pfUtf8.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/seeds/Seeds.h"
#include "tests/support/UpdaterInstall.h"
#include "updater/update_server_info.h"

#include <fstream>
#include <iterator>

namespace fuzz {

namespace {

// Writes seeds in the form the updater harness expects: one leading byte whose low bit picks the
// file, then that file's contents. With adds the byte, and WriteUpdaterSeeds feeds it built lists
// under 1 and settings text under 0.
std::vector<uint8_t> With(uint8_t form, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> out{form};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

} // namespace

void WriteUpdaterSeeds(const std::string& folder)
{
    // The seed is the single byte 1, which the harness takes as a list of no bytes.
    WriteSeed(folder, "list-empty", With(1, {}));
    // The raw entry claims a path of 3 bytes, one and a half UTF-16 units, followed by the numbers
    // 1 and 2. The two quenlo entries differ only in case.
    WriteSeed(folder, "list-files", With(1, test::UpdateListBuilder()
                                                .Add(u"data\\a.txt", "hello")
                                                .Add(u"textures\\a\\b.dds", 0xCAFEBABE, 0xFFFFFFFF)
                                                .Add(u"quenlo", "new updater")
                                                .Add(u"QUENLO", 1, 2)
                                                .Raw({3, 0, 0, 0, 'o', 0, 'k', 1, 0, 0, 0, 2, 0, 0, 0})
                                                .Bytes()));
    WriteSeed(folder, "list-unsafe", With(1, test::UpdateListBuilder().Add(u"..\\..\\etc\\passwd", 1, 1).Bytes()));

    // SaveXml writes to a path, so the text goes through a temporary file in the seed folder.
    const std::string file = folder + "/settings.xml";
    x::H<updater::UpdateServerInfoLoader> settings(new updater::UpdateServerInfoLoader);
    settings->address = u"ftp://update.example.org:2121";
    settings->login = u"player";
    // Quotes, an ampersand, angle brackets and a non-ASCII letter make the writer escape and
    // encode.
    settings->password = u"p\u00E4ss \"word\" & <more>";
    settings->dir = u"update/v2";
    settings->SaveXml(pf::Utf8ToUtf16(file));
    std::ifstream in(file, std::ios::binary);
    WriteSeed(folder, "settings-written", With(0, {std::istreambuf_iterator<char>(in), {}}));
    // Removed once read, or it would stay among the seeds without its leading byte.
    std::remove(file.c_str());
    // The address has no scheme and the other values are empty.
    const std::string other = "<UpdateServerInfoLoader address=\"host:21\" login=\"\" password=\"\" dir=\"\"/>";
    WriteSeed(folder, "settings-ansi", With(0, std::vector<uint8_t>(other.begin(), other.end())));
    // Well-formed XML whose root is not the settings element.
    const std::string wrong = "<FuzzOther address=\"x\"/>";
    WriteSeed(folder, "settings-other", With(0, std::vector<uint8_t>(wrong.begin(), wrong.end())));
}

} // namespace fuzz

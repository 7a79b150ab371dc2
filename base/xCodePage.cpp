/*
 * Converts text between UTF-16 and a single-byte code page, one unit at a time, through one active
 * pair of tables. The first use of any function builds the table for 1252; Select builds another
 * and puts it in place only when that succeeded. The table is shared without a lock.
 */
#include "base/xCodePage.h"

#include "platform/os/pfLittleEndian.h"

#include <array>
#include <iconv.h>
#include <string>
#include <unordered_map>

namespace x {

namespace {

struct CodePageTable {
    uint32_t codePage = 0;
    std::array<char16_t, 256> toWide{};
    std::unordered_map<char16_t, unsigned char> toNarrow;
};

// Builds the upper half from glibc's converter; bytes the page leaves undefined map to
// the code point of the same value, as Windows' own conversion does.
bool BuildTable(uint32_t codePage, CodePageTable& table)
{
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open("UTF-16LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    table.codePage = codePage;
    table.toNarrow.clear();
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        unsigned char out[8] = {};
        char* inp = &in;
        char* outp = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof(out);
        // Resets the converter, so that a byte that failed or was left incomplete does not affect
        // the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        char16_t w = static_cast<char16_t>(b);
        // Only a result of exactly one UTF-16 unit counts. In 1252 the byte 0x80 yields AC 20,
        // read as U+20AC; otherwise w keeps the value of the byte.
        if (r != static_cast<size_t>(-1) && sizeof(out) - outLeft == 2)
            w = static_cast<char16_t>(pf::ReadLe16(out));
        table.toWide[b] = w;
    }
    iconv_close(cd);
    // Runs downwards so that, where two bytes map to the same character, the lower byte is written
    // last and wins.
    for (int b = 255; b >= 0; --b)
        table.toNarrow[table.toWide[b]] = static_cast<unsigned char>(b);
    return true;
}

CodePageTable& Active()
{
    static CodePageTable table = [] {
        CodePageTable t;
        if (!BuildTable(1252, t)) {
            t.codePage = 28591;   // Latin-1 stand-in if the converter is missing
            for (int b = 0; b < 256; ++b) {
                t.toWide[b] = static_cast<char16_t>(b);
                t.toNarrow[static_cast<char16_t>(b)] = static_cast<unsigned char>(b);
            }
        }
        return t;
    }();
    return table;
}

} // namespace

bool CodePage::Select(uint32_t codePage)
{
    CodePageTable t;
    if (!BuildTable(codePage, t))
        return false;
    Active() = std::move(t);
    return true;
}

uint32_t CodePage::Current() { return Active().codePage; }

char16_t CodePage::ToWide(unsigned char c) { return Active().toWide[c]; }

unsigned char CodePage::ToNarrow(char16_t c)
{
    const CodePageTable& t = Active();
    auto it = t.toNarrow.find(c);
    return it == t.toNarrow.end() ? static_cast<unsigned char>('?') : it->second;
}

std::string ToNarrowAnsi(std::u16string_view text)
{
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(CodePage::ToNarrow(text[i]));
    return out;
}

std::u16string ToWideAnsi(std::string_view text)
{
    std::u16string out(text.size(), u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = CodePage::ToWide(static_cast<unsigned char>(text[i]));
    return out;
}

} // namespace x

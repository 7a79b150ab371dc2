/*
 * Finds the console's cell size by walking the font file's header field by field up to the first
 * glyph's rectangle; each skip depends on the fields read before it.
 */
#include "tests/game/main/VelkinConsoleView.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace velkintest {

ConsoleFont ReadConsoleFont()
{
    std::ifstream in(std::filesystem::path(VELKIN_PROGRAM).parent_path() / "engine/console/console.fff", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t at = 3;
    // Past the end this gives -1 and `at` stays put, so number() on a cut file gives -1 and the
    // checks below reject it.
    auto byte = [&]() -> int { return at < bytes.size() ? static_cast<uint8_t>(bytes[at++]) : -1; };
    auto number = [&]() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(byte() & 0xFF) << (8 * i);
        return static_cast<int32_t>(value);
    };
    ConsoleFont font;
    const int32_t version = number();
    // A first byte of 0x8B means 11 characters, skipped below as 22 bytes; one under 0x80 goes
    // negative and is refused.
    const int nameLength = byte() - 0x80;   // the texture's name in the short wide form
    if (bytes.compare(0, 3, "fff") != 0 || version < 1 || version > 3 || nameLength < 0)
        return font;
    at += size_t(nameLength) * 2;
    if (byte() != 0)   // no second name in the converter's files
        return font;
    at += version == 3 ? 12 : 8;   // kerning, line interval and scale (1)
    if (byte() != 0)
        at += 8;
    if (byte() != 0)
        at += 8;
    if (version >= 2)
        number();
    if (number() <= 0)
        return font;
    number();   // the first glyph's code
    if (version >= 2)
        number();
    const int32_t left = number(), top = number(), right = number(), bottom = number();
    if (at <= bytes.size())
        font = {right - left, bottom - top};
    return font;
}

} // namespace velkintest

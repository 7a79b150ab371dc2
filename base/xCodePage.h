#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace x {

// The one single-byte "ANSI" code page of the program. Every narrow text that the
// system stores or checksums goes through this table, never through the C locale, so
// the bytes are the same on every machine. Windows-1252 unless switched.
class CodePage {
public:
    // Switches the table (1252, 1251, ...); answers false and keeps the old table
    // when the code page is not known here.
    static bool Select(uint32_t codePage);
    static uint32_t Current();

    static char16_t ToWide(unsigned char c);
    static unsigned char ToNarrow(char16_t c);   // '?' for a character the page lacks
};

std::string ToNarrowAnsi(std::u16string_view text);
std::u16string ToWideAnsi(std::string_view text);

} // namespace x

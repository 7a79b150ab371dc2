#pragma once
#include "base/xFormat.h"

#include <cstdint>
#include <string>

namespace x {

// Numbers from text. The advancing forms leave the pointer on the first unit they did
// not use; the plain forms discard it. Text that is not a number gives what was read so
// far, 0 if nothing; arithmetic wraps, nothing throws.
// Integers: optional '-', then "0x" hexadecimal or decimal digits.
int32_t ParseInt(const char16_t** text);
uint32_t ParseUInt(const char16_t** text);   // no sign
// Floats by the system's own accumulation (stored files rely on it, so it is kept even
// where it misses the nearest value): the mantissa digit by digit, every fraction digit
// scaled by a step that is multiplied by 0.1 each time, then the power of ten.
float ParseFloat(const char16_t** text);
double ParseDouble(const char16_t** text);

int32_t ToInt(const char16_t* text);
int32_t ToInt(const std::u16string& text);
uint32_t ToUInt(const char16_t* text);
float ToFloat(const char16_t* text);
double ToDouble(const char16_t* text);
// "true" and "false" exactly; anything else is ToInt of the text != 0.
bool ToBool(const char16_t* text);

// Numbers to text in the C form: "%d", "%u", "%f".
std::u16string IntToStr(int32_t value);
std::u16string UIntToString(uint32_t value);
std::u16string FloatToStr(float value);

// ANSI code page (base/xCodePage.h) to UTF-16 and back, one unit per byte; a null text
// gives an empty string. Characters the page lacks become '?'.
std::u16string ToWide(const char* text);
std::string ToNarrow(const std::u16string& text);
std::string ToNarrow(const char16_t* text);
std::u16string MakeWString(const char16_t* text);   // null gives an empty string

// Lower case from the base library's own table (base/xCase.h), never the locale.
std::u16string ToLower(std::u16string_view text);

// Replaces every occurrence of the pattern; the search goes on after the inserted text,
// so a replacement that holds the pattern is not replaced again.
void ReplaceAll(std::u16string& text, const std::u16string& pattern, const std::u16string& replacement);

// A text from outside made safe for one line of a log or a terminal: CR, LF and tab as
// "\r", "\n" and "\t", every other control unit (C0, DEL, C1) and the Unicode line and
// paragraph separators as "\xNN" or "\uNNNN". Everything else, backslashes included,
// stays as it is.
std::u16string EscapeControls(std::u16string_view text);

// %NAME% replaced by the environment variable NAME; a name that is not set stays as
// written. Null gives an empty text.
std::u16string ExpandEnvironment(const char16_t* text);

// Whether the system handles UTF-16 text: always, here.
bool IsUnicodeSystem();

} // namespace x

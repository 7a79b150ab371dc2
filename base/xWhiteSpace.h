#pragma once

namespace x {

// Whether a UTF-16 unit is white space by the base library's own table: the Unicode
// White_Space units (tab to carriage return, space, next line, no-break space, the Ogham
// mark, en quad to hair space, the line and paragraph separators, the narrow and medium
// spaces, the ideographic space), the same on every machine and in every locale.
bool IsWhiteSpace(char16_t c);

} // namespace x

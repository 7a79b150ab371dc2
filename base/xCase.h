#pragma once

namespace x {

// The lower-case form of one UTF-16 unit from the base library's own table, the same
// on every machine and in every locale. Units without a lower-case form stay.
char16_t LowerChar(char16_t c);

// The upper-case form from the same table: the unit that LowerChar maps to c (the first
// such in table order), c itself when none does.
char16_t UpperChar(char16_t c);

} // namespace x

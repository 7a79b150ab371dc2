#pragma once

namespace x {

// The lower-case form of one UTF-16 unit from the base library's own table, the same
// on every machine and in every locale. Units without a lower-case form stay.
char16_t LowerChar(char16_t c);

} // namespace x

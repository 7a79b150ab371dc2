#pragma once
#include <string>

namespace test {

// A wide text from an ASCII one, unit for unit: the names and texts that the tests spell.
inline std::u16string U(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

} // namespace test

#pragma once
#include <string>
#include <string_view>

namespace pf {

// Folds a name so that two spellings that differ only in case compare equal.
using FoldFunc = std::u16string (*)(std::u16string_view name);

// Turns a path of the program's form (effects\pipeline\pipeline.xml) into one the system
// opens. '\' becomes '/', and each component that does not exist as spelled is looked up
// among the entries of its folder with both names folded, so data written on a
// case-insensitive file system still loads. A component without a match, and everything
// after it, stay as spelled: a file about to be created gets the name it was asked for.
// Without a fold function only ASCII letters are folded.
std::string ResolvePath(std::u16string_view path, FoldFunc fold = nullptr);

} // namespace pf

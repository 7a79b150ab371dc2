#pragma once
#include <string>

namespace x::file {

// The system's form of one of the program's paths: '\' becomes '/', and each component
// is found without regard to case (the file layer's one edge to the disk).
std::string NativePath(const std::u16string& path);

} // namespace x::file

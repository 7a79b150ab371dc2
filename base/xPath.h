#pragma once
#include <string>

namespace x::file {

// Paths inside the program keep the system's form, '\' between components
// (effects\pipeline\pipeline.xml); none of these functions touches the disk or changes
// case, and '/' is an ordinary character to them.

std::u16string GetFileName(const std::u16string& path);    // after the last '\'
std::u16string GetExtension(const std::u16string& path);   // after the last '.' of the name, no dot
std::u16string ExtractPath(const std::u16string& path);    // up to and including the last '\'

// The form in which every requested file and every archive mask is looked up: only the
// part after the last ';', and each "..\" folded into the folder written before it
// (a\b\..\c is a\c). A "..\" with no folder before it stays. Null gives an empty text.
std::u16string NormalizePath(const char16_t* name);

// Wildcards '*' and '?' with ASCII letters compared without regard to case. A null
// mask and "*.*" match every name; a null name matches nothing else.
bool MatchMask(const char16_t* mask, const char16_t* name);

// Whether the name asks for a file by stem: longer than two units and ending in ".*".
bool IsStemMask(const std::u16string& name);

// Names that come from data files, packs, the network or the updater stay inside the
// data roots: an absolute name, a drive letter or a ".." that leaves the root is
// refused with a logged error ("/" counts as a separator here too).
bool CheckDataName(const std::u16string& name);   // a control character is refused too
// Whether a name is as the system writes one: components between single separators,
// none of them empty, "." or "..", no control character, no drive. A record that holds
// another form would not write back what it read.
bool IsPlainDataName(const std::u16string& name);

// The system's form of a path: '\' becomes '/', and each component is found without
// regard to case (the file layer's one edge to the disk).
std::string NativePath(const std::u16string& path);

} // namespace x::file

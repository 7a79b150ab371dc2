#pragma once
#include "base/xFileStream.h"

#include <string>

namespace x::file {

// Opens a file for reading through the pack manager, else from the disk: the name is
// normalised first, an error inside the packs is logged and the disk tried instead, and
// a file found nowhere throws x::LightException "Failed to open file ". A relative name
// that climbs out of the data folders is refused (logged, then the same exception); an
// absolute name is the program's own and goes to the disk at once.
H<fStream> OpenRead(const std::u16string& name);

// The whole file as text: UTF-16 after the byte-order mark FF FE, else ANSI bytes up to
// the first zero. An empty file throws x::fStreamException endOfFile.
std::u16string ReadText(const std::u16string& name);
// The same for a file of a kind whose size is known: one larger than `maxBytes` is
// refused before it is read, x::LightException "<size> bytes, more than the <maxBytes>
// a file of its kind holds" (the caller names the file).
std::u16string ReadText(const std::u16string& name, uint32_t maxBytes);

// The end of a text file as ReadText reads it, but no more than the last `maxUnits`
// units of its text, and nothing before them is read. `cut` tells whether the text went
// on before them (the first line given may then be the end of a longer one).
std::u16string ReadTextTail(const std::u16string& name, uint32_t maxUnits, bool& cut);

// Whether the file is in the packs of the pack manager (the disk while there is none);
// an absolute name is looked for on the disk only. Serves x::file::Exists.
bool ExistsInPacks(const std::u16string& name);

} // namespace x::file

#pragma once
#include <string>

namespace x {
class mStream;
}

namespace g {

// Puts the bytes in a file of that name: written to a temporary file beside it and
// renamed into place, so a save that fails leaves the old file as it was. False, with
// nothing written, when the temporary file cannot be created (a missing folder); a write
// or rename that fails throws the stream's write error after the temporary is removed.
bool SaveFileAside(const std::u16string& name, const x::mStream& bytes);

} // namespace g

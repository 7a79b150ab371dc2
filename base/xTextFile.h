#pragma once
#include "base/xFileStream.h"

namespace x::file {

// A UTF-16 text file written anew ("game.cfg" and the like): the byte-order mark FF FE,
// then what the user writes through the stream's WriteText. It is written to a
// temporary file beside its name and renamed into place when closed, so a failed
// write never leaves half a file where the old one stood. Destroying it closes it,
// unless an exception is on its way out, which throws the new text away.
class Text : public RefCount {
public:
    explicit Text(const std::u16string& name);   // a missing folder throws x::LightException
    ~Text() override;

    fStream& GetStream() { return stream_; }
    // Puts the file in place; a failed write or rename throws fStreamException writeError.
    void Close();

private:
    void Discard();

    std::u16string name_;
    fStream stream_;
    int uncaught_ = 0;
    bool done_ = false;
};

} // namespace x::file

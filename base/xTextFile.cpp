/*
 * Writes through a ".tmp" file that replaces the target only after the stream has closed without
 * error. The constructor opens it and writes the mark. Close or the destructor then ends it once,
 * with done_ keeping a later call from renaming or deleting again.
 */
#include "base/xTextFile.h"

#include "base/xException.h"
#include "base/xPath.h"
#include "platform/os/pfFiles.h"

#include <exception>

namespace x::file {

namespace {

std::u16string TemporaryName(const std::u16string& name) { return name + u".tmp"; }

} // namespace

Text::Text(const std::u16string& name)
    : name_(name), uncaught_(std::uncaught_exceptions())
{
    if (name.empty())
        throw LightException(u"Failed to open file " + name);
    if (!stream_.TryOpen(TemporaryName(name), "wb"))
        throw LightException(u"Failed to open file " + name);
    static const uint8_t kByteOrderMark[] = {0xFF, 0xFE};
    stream_.Write(kByteOrderMark, 2);
}

Text::~Text()
{
    if (done_)
        return;
    // Compared with the count at construction, so an object made while another exception is
    // already unwinding still closes normally.
    if (std::uncaught_exceptions() > uncaught_) {
        Discard();
        return;
    }
    try {
        Close();
    } catch (const Exception&) {
    }
}

void Text::Close()
{
    if (done_)
        return;
    // Set before anything can throw, so the destructor does not try again after a failed Close.
    done_ = true;
    try {
        stream_.Close();
    } catch (const fStreamException&) {
        pf::DeleteFile(NativePath(TemporaryName(name_)));
        throw;
    }
    const std::string temporary = NativePath(TemporaryName(name_));
    if (pf::RenameFile(temporary, NativePath(name_)) != 0) {
        pf::DeleteFile(temporary);
        throw fStreamException(fStreamException::writeError);
    }
}

void Text::Discard()
{
    done_ = true;
    try {
        stream_.Close();
    } catch (const fStreamException&) {
    }
    pf::DeleteFile(NativePath(TemporaryName(name_)));
}

} // namespace x::file

/*
 * Writes a scene file's header, chunk ids and references. A caller tries WriteReference first; on
 * false it notes Tell, opens the chunk and registers the object under that position.
 */
#include "engine/scene/sff/zoSffWriter.h"

#include "script/console/zoConsolePrint.h"

namespace zo {

namespace {
} // namespace

SffWriter::SffWriter(x::Stream* stream, const std::u16string& fileName) : fileName_(fileName), stream_(stream)
{
    stream_->Write("sff", 3);
    *stream_ << kSffVersion;
}

SffWriter::~SffWriter() = default;

void SffWriter::OpenChunk(uint16_t id)
{
    *stream_ << id;
}

void SffWriter::CloseChunk()
{
    *stream_ << static_cast<uint16_t>(CloseID);
}

bool SffWriter::WriteReference(const x::RefCount* object)
{
    // An object registered at 120 comes out as 20 and 120, with no close id after it.
    const auto found = positions_.find(object);
    if (found == positions_.end())
        return false;
    *stream_ << static_cast<uint16_t>(ReferenceID) << found->second;
    return true;
}

void SffWriter::RegisterObject(int32_t position, const x::RefCount* object)
{
    if (position < 0) {
        ConsolePrint(u"^1Error: Invalid filepos for reference object");
        return;
    }
    positions_[object] = position;
}

} // namespace zo

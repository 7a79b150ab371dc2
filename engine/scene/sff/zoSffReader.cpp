/*
 * Walks the chunk ids of a scene file and checks the counts read from it. The constructor takes
 * the header, then ReadChunkId sets the state the other methods use: the chunk's id and start, the
 * depth and the referenced object. RegisterObject files an object under that start, where a later
 * reference finds it.
 */
#include "engine/scene/sff/zoSffReader.h"

#include "base/xException.h"
#include "base/xPath.h"
#include "base/xStr.h"

#include <cstring>

namespace zo {

namespace {
} // namespace

SffReader::SffReader(x::Stream* stream, const std::u16string& fileName)
    : fileName_(fileName), folder_(x::file::ExtractPath(fileName)), stream_(stream)
{
    char magic[3] = {0, 0, 0};
    ExpectId(3);
    stream_->Read(magic, 3);
    if (std::memcmp(magic, "sff", 3) != 0)
        ThrowError(u"Invalid format code");
    ExpectId(4);
    int32_t version = 0;
    *stream_ >> version;
    if (version != kSffVersion)
        ThrowError(u"Invalid version");
}

SffReader::~SffReader() = default;

void SffReader::ExpectId(uint32_t bytes) const
{
    if (stream_->Remaining() < bytes)
        throw x::fStreamException(x::fStreamException::endOfFile);
}

void SffReader::ReadChunkId()
{
    // Cleared first, so that the object of an earlier reference cannot pass for this chunk's.
    referencedObject_ = nullptr;
    chunkStart_ = stream_->Tell();
    ExpectId(2);
    uint16_t id = 0;
    *stream_ >> id;
    chunkId_ = id;
    switch (id) {
    case ReferenceID: {
        ExpectId(4);
        int32_t position = 0;
        *stream_ >> position;
        referencePosition_ = position;
        // Registered starts all lie before this chunk; a stream that cannot tell has none.
        const auto found = chunkObjects_.find(position);
        // With a mesh (400) registered at 40, a chunk at 90 that holds 20 and 40 reports id 400
        // and that mesh.
        if (found != chunkObjects_.end() && position < chunkStart_) {
            chunkId_ = found->second.chunkId;
            referencedObject_ = found->second.object.GetPtr();
        }
        // A reference has no close id, so it must not count as a level.
        return;
    }
    case CloseID:
        if (depth_ > 0)
            --depth_;
        return;
    case CameraID:   // a bare marker: nothing nested, no close id
        return;
    default:
        // The 256th open level passes, the 257th throws.
        if (++depth_ > kMaxDepth)
            ThrowChunkError(u"Chunks nested deeper than " + x::IntToStr(kMaxDepth));
        return;
    }
}

void SffReader::ReadCloseId()
{
    referencedObject_ = nullptr;
    ExpectId(2);
    uint16_t id = 0;
    *stream_ >> id;
    chunkId_ = id;
    if (id != CloseID)
        ThrowError(u"CloseID not found");
    if (depth_ > 0)
        --depth_;
}

void SffReader::RegisterObject(x::RefCount* object)
{
    // Negative before the first ReadChunkId or when the stream cannot tell: there is no key to
    // file the object under.
    if (chunkStart_ < 0)
        return;
    chunkObjects_[chunkStart_] = Registered{x::H<x::RefCount>(object), chunkId_};
}

void SffReader::ThrowChunkError(const std::u16string& text) const
{
    ThrowError(IdToString(chunkId_) + u" - " + text);
}

void SffReader::ThrowError(const std::u16string& text) const
{
    throw x::Exception(text + u" (sffFilename = " + fileName_ + u", fileOffset = " + x::IntToStr(stream_->Tell()) +
                       u")");
}

void SffReader::ThrowNumber(const char16_t* what, uint64_t count) const
{
    std::u16string digits;
    // Digits come lowest first and go in at the front: 305 grows as "5", "05", "305". Testing at
    // the end lets 0 give "0".
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + count % 10));
        count /= 10;
    } while (count);
    ThrowChunkError(what + digits);
}

void SffReader::ExpectBytes(uint64_t bytes) const
{
    if (bytes > stream_->Remaining())
        ThrowNumber(u"Invalid size ", bytes);
}

uint32_t SffReader::ReadCount(uint32_t bytesPerItem)
{
    ExpectId(4);
    int32_t count = 0;
    *stream_ >> count;
    if (count < 0)
        ThrowChunkError(u"Invalid count " + x::IntToStr(count));
    // Multiplied in 64 bits: 2^30 items of 8 bytes would wrap to 0 in 32 bits and pass.
    if (uint64_t(count) * bytesPerItem > stream_->Remaining())
        ThrowNumber(u"Invalid count ", uint64_t(count));
    return static_cast<uint32_t>(count);
}

uint32_t SffReader::ReadPackedCount(uint32_t bytesPerItem)
{
    const uint32_t count = stream_->ReadPackedCount();
    if (uint64_t(count) * bytesPerItem > stream_->Remaining())
        ThrowNumber(u"Invalid count ", count);
    return count;
}

} // namespace zo

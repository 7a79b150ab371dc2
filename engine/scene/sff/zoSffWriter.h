#pragma once
#include "base/xSmartPtr.h"
#include "base/xStream.h"
#include "engine/scene/sff/zoSffChunkID.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace zo {

// Writes one scene file: the header, then chunks that the classes write themselves
// (OpenChunk, their fields straight to the stream, the chunks they own, CloseChunk). An
// object several owners share is written in full once and registered with the position
// of its chunk id; every later occurrence is a reference to that position.
class SffWriter {
public:
    // Writes "sff" and the version 100. The writer holds a reference on the stream and
    // never closes it.
    SffWriter(x::Stream* stream, const std::u16string& fileName);
    ~SffWriter();
    SffWriter(const SffWriter&) = delete;
    SffWriter& operator=(const SffWriter&) = delete;

    void OpenChunk(uint16_t id);
    void CloseChunk();

    // When the object was written already: its reference chunk (20 and the position) and
    // true. Otherwise nothing is written and the caller writes the object in full.
    bool WriteReference(const x::RefCount* object);
    // The position is the stream's before the object's OpenChunk; a later registration of
    // the same object replaces it. A stream that cannot tell (negative position) leaves
    // the object unregistered, with an error on the console.
    void RegisterObject(int32_t position, const x::RefCount* object);

    x::Stream& GetStream() const { return *stream_; }
    int32_t Tell() const { return stream_->Tell(); }
    const std::u16string& GetFileName() const { return fileName_; }

private:
    std::u16string fileName_;
    x::H<x::Stream> stream_;
    // By identity: the tree being saved keeps every object alive while it is written.
    std::unordered_map<const x::RefCount*, int32_t> positions_;
};

} // namespace zo

#pragma once
#include "base/xException.h"
#include "base/xSmartPtr.h"
#include "base/xStream.h"
#include "engine/scene/sff/zoSffChunkID.h"

#include <cstdint>
#include <map>
#include <string>

namespace zo {

// Reads one scene file. The classes read their own chunks: their fields straight from
// the stream, then ReadChunkId in a loop until the close id, each accepted id handed to
// the object it opens. An object registered at its chunk's start can be referenced by
// later chunks; the reader keeps it alive until it dies itself, so an object that a
// later chunk drops can still be referenced. Every error names the chunk, the file and
// the offset.
class SffReader {
public:
    // Chunks deeper than this are refused: a crafted file would otherwise take the stack.
    static constexpr int32_t kMaxDepth = 256;

    // Reads the header: "Invalid format code" unless it starts with "sff", "Invalid
    // version" unless version 100 follows.
    SffReader(x::Stream* stream, const std::u16string& fileName);
    ~SffReader();
    SffReader(const SffReader&) = delete;
    SffReader& operator=(const SffReader&) = delete;

    // The next id. A reference (20 and a position) to a chunk registered earlier reports
    // that chunk's id with its object as the referenced object; any other reference
    // stays 20 with no object, for the chunk reader to refuse.
    void ReadChunkId();
    // "CloseID not found" for anything but 50.
    void ReadCloseId();
    // Stores the object under the start of the chunk read last: call it right after the
    // ReadChunkId of the object's own id, before anything nested is read.
    void RegisterObject(x::RefCount* object);

    // "<chunk name> - text" through ThrowError.
    [[noreturn]] void ThrowChunkError(const std::u16string& text) const;
    // text + " (sffFilename = <file>, fileOffset = <position>)".
    [[noreturn]] void ThrowError(const std::u16string& text) const;

    // The object of the reference just read, by a checked cast to the class its chunk id
    // stands for; null when the chunk is no reference, so the object follows in full. A
    // reference to an object of another class fails as an unresolved one does: with the
    // prefix "#Reference" and the caller's text.
    template <class T>
    T* Referenced(const std::u16string& invalidText)
    {
        if (!referencedObject_)
            return nullptr;
        if (T* object = dynamic_cast<T*>(referencedObject_))
            return object;
        chunkId_ = ReferenceID;
        referencedObject_ = nullptr;
        ThrowChunkError(invalidText);
    }

    // Counts and sizes read from the file, checked against the bytes that remain before
    // anything is allocated for them ("<chunk> - Invalid count N", "... Invalid size N").
    void ExpectBytes(uint64_t bytes) const;
    uint32_t ReadCount(uint32_t bytesPerItem);         // int32; negative counts refused
    uint32_t ReadPackedCount(uint32_t bytesPerItem);   // x::PackedCount
    // Fields read by the readers of other libraries (curves, controls), whose own count
    // checks raise the stream's read error: that error is raised in the reader's form.
    template <class F>
    void ReadFields(F&& read)
    {
        try {
            read();
        } catch (const x::fStreamException& e) {
            if (e.GetKind() != x::fStreamException::readError)
                throw;
            ThrowChunkError(e.GetText());
        }
    }

    uint16_t GetChunkId() const { return chunkId_; }
    x::RefCount* GetReferencedObject() const { return referencedObject_; }
    int32_t GetChunkStart() const { return chunkStart_; }
    int32_t GetReferencePosition() const { return referencePosition_; }
    int32_t GetDepth() const { return depth_; }
    x::Stream& GetStream() const { return *stream_; }
    const std::u16string& GetFileName() const { return fileName_; }
    const std::u16string& GetFolder() const { return folder_; }

private:
    struct Registered {
        x::H<x::RefCount> object;
        uint16_t chunkId;
    };

    // The stream's own end-of-file error when fewer bytes remain, so that no loop over
    // ids runs on at the end of a stream whose short reads do not throw.
    void ExpectId(uint32_t bytes) const;
    [[noreturn]] void ThrowNumber(const char16_t* what, uint64_t number) const;

    std::u16string fileName_;
    std::u16string folder_;
    x::H<x::Stream> stream_;
    uint16_t chunkId_ = UndefinedID;
    x::RefCount* referencedObject_ = nullptr;
    int32_t chunkStart_ = -1;
    int32_t referencePosition_ = 0;
    int32_t depth_ = 0;
    std::map<int32_t, Registered> chunkObjects_;
};

} // namespace zo

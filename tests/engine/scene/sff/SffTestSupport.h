#pragma once
#include "base/xMemoryStream.h"
#include "base/xSmartPtr.h"
#include "base/xStr.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sfftest {

using Bytes = std::vector<uint8_t>;

// The bytes a writer put into its stream.
inline Bytes Written(const x::mStream& stream)
{
    return Bytes(stream.buffer, stream.buffer + stream.size);
}

// A reader over a copy of the bytes, named as a file of a pack folder.
inline std::unique_ptr<zo::SffReader> ReaderOver(const Bytes& bytes, const std::u16string& name = u"data\\a.sff")
{
    x::H<x::Stream> stream(new x::mStream(bytes.data(), static_cast<uint32_t>(bytes.size()), true));
    return std::make_unique<zo::SffReader>(stream.GetPtr(), name);
}

// The suffix of every reader error.
inline std::u16string At(int32_t offset, const std::u16string& name = u"data\\a.sff")
{
    return u" (sffFilename = " + name + u", fileOffset = " + x::IntToStr(offset) + u")";
}

} // namespace sfftest

/*
 * Reads whole data files into memory and hands them to the effect compiler as the text of #include
 * lines. Open copies what ReadWholeFile returns into a new array, which stays allocated until the
 * same pointer comes back to Close, so the two must allocate and free in matching ways.
 */
#include "engine/render/zoEffectInclude.h"

#include "base/xException.h"
#include "base/xPackFile.h"
#include "base/xPath.h"
#include "base/xStr.h"

#include <cstring>
#include <new>

namespace zo {

std::vector<uint8_t> ReadWholeFile(const std::u16string& name)
{
    const std::u16string normalized = x::file::NormalizePath(name.c_str());
    if (!x::file::CheckDataName(normalized))
        throw x::LightException(u"Failed to open file " + normalized);
    x::H<x::fStream> stream = x::file::OpenRead(normalized);
    std::vector<uint8_t> bytes(stream->GetSize());
    size_t filled = 0;
    // A read may return less than was asked for, so the loop goes on from filled until the buffer
    // is full or a read gives nothing.
    while (filled < bytes.size()) {
        const int32_t got = stream->Read(bytes.data() + filled, uint32_t(bytes.size() - filled));
        if (got <= 0)
            break;
        filled += size_t(got);
    }
    bytes.resize(filled);   // a file that shrank while it was read gives what it held
    return bytes;
}

pf::HResult EffectInclude::Open(pf::D3DXINCLUDE_TYPE, const char* fileName, const void*, const void** data,
                                uint32_t* bytes)
{
    if (!fileName || !data || !bytes)
        return pf::E_FAIL;
    try {
        const std::vector<uint8_t> content = ReadWholeFile(x::ToWide(fileName));
        // An empty file gets a one-byte buffer with a reported size of 0, and Close frees it like
        // the others.
        uint8_t* buffer = new uint8_t[content.empty() ? 1 : content.size()];
        if (!content.empty())
            std::memcpy(buffer, content.data(), content.size());
        *data = buffer;
        *bytes = uint32_t(content.size());
        return pf::S_OK;
    } catch (...) {
        // No exception may cross into the compiler that called, so a refused name, a failed open
        // and a failed allocation all become E_FAIL.
        return pf::E_FAIL;
    }
}

pf::HResult EffectInclude::Close(const void* data)
{
    delete[] static_cast<const uint8_t*>(data);
    return pf::S_OK;
}

} // namespace zo

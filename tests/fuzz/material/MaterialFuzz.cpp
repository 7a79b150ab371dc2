// Random bytes as a scene file holding one material record (an effect chunk): the effect name,
// the parameter records with their attributes, values and animation controls, and the
// close id. No effect exists here, so every record is read and then dropped; bad input
// ends with the reader's error, nothing else.
#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "engine/render/zoMaterial.h"
#include "engine/scene/sff/zoSffChunkID.h"
#include "engine/scene/sff/zoSffReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF)
        return 0;
    x::H<x::Stream> stream(new x::mStream(data, static_cast<uint32_t>(size), false));
    x::H<zo::Material> material(new zo::Material);
    try {
        zo::SffReader reader(stream.GetPtr(), u"fuzz.sff");
        reader.ReadChunkId();
        if (reader.GetChunkId() != zo::EffectID)
            return 0;
        std::u16string reserved;
        reader.ReadFields([&] { *stream >> reserved; });
        material->Load(reader);
    } catch (const x::Exception&) {
    }
    return 0;
}

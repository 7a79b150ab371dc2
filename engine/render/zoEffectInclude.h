#pragma once
#include "base/xSmartPtr.h"
#include "platform/fx/pfEffect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace x {
class fStream;
}

namespace zo {

// The whole of a file opened by the engine's file opening (packs first, then the disk),
// read into memory. A name that leaves the data roots is refused.
std::vector<uint8_t> ReadWholeFile(const std::u16string& name);

// The files of #include lines, found as the effect itself is: through the packs under the
// effects' search folders, then on the disk, never outside the data roots.
class EffectInclude : public pf::ID3DXInclude {
public:
    EffectInclude() = default;
    virtual ~EffectInclude() = default;
    EffectInclude(const EffectInclude&) = delete;
    EffectInclude& operator=(const EffectInclude&) = delete;

    // E_FAIL for a file that cannot be read.
    pf::HResult Open(pf::D3DXINCLUDE_TYPE type, const char* fileName, const void* parentData, const void** data,
                     uint32_t* bytes) override;
    pf::HResult Close(const void* data) override;
};

} // namespace zo

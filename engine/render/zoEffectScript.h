#pragma once
#include "base/xSmartPtr.h"
#include "platform/fx/pfEffect.h"

#include <cstdint>

namespace zo {

class Effect;

// What a technique or a pass runs when the effect draws: for now the passes of a
// technique in their order, and nothing for a pass.
class EffectScript : public x::RefCount {
public:
    virtual void Reset() { next_ = 0; }
    // The next pass index, -1 once every pass was given.
    virtual int32_t NextPass();
    virtual int32_t RunAll();
    // A technique's handle gives its passes; a pass's handle gives none.
    virtual void Load(Effect* effect, pf::D3DXHANDLE handle);

private:
    int32_t passes_ = 0;
    int32_t next_ = 0;
};

} // namespace zo

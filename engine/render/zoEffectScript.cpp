#include "engine/render/zoEffectScript.h"

#include "engine/render/zoEffect.h"

namespace zo {

int32_t EffectScript::NextPass() { return next_ < passes_ ? next_++ : -1; }

int32_t EffectScript::RunAll()
{
    Reset();
    while (NextPass() != -1) {
    }
    return -1;
}

void EffectScript::Load(Effect* effect, pf::D3DXHANDLE handle)
{
    if (!effect || !effect->GetInterface())
        return;
    pf::D3DXTECHNIQUE_DESC description{};
    if (effect->GetInterface()->GetTechniqueDesc(handle, &description) >= 0)
        passes_ = int32_t(description.Passes);
}

} // namespace zo

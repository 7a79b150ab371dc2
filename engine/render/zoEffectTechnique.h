#pragma once
#include "base/xSmartPtr.h"
#include "engine/render/zoEffectPassCondition.h"
#include "engine/render/zoEffectScript.h"
#include "engine/render/zoMeshFilter.h"
#include "platform/fx/pfEffect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zo {

class Effect;

// One technique of an effect that this card runs, as it stands in the effect's table:
// its render order, the conditions of its passes, its scripts and the mesh filters its
// shaders need.
class EffectTechnique : public x::RefCount {
public:
    // Reads the technique's scripts, annotations and pass conditions; a script that
    // does not parse throws with the effect's name.
    EffectTechnique(Effect* effect, pf::D3DXHANDLE handle, int32_t tableIndex, bool needsSoftwareVertexProcessing);

    int32_t renderOrder = 0;
    std::vector<EffectPassConditionGroup> passConditions;   // one a pass
    bool needsSoftwareVertexProcessing = false;
    x::H<MeshFilterGroup> meshFilters;   // null when the technique names none
    x::H<EffectScript> script;
    std::vector<x::H<EffectScript>> passScripts;   // one a pass
    int32_t currentPass = -1;
    x::WH<Effect> effect;
    pf::D3DXHANDLE handle = nullptr;
    std::u16string name;
    int32_t tableIndex = 0;

private:
    void LoadScripts(Effect* owner, uint32_t passes);
    void ReadAnnotations(Effect* owner, uint32_t annotations);
    void MakePassConditions(Effect* owner, uint32_t passes);
};

} // namespace zo

#include "engine/render/zoEffectOrderInfo.h"
#include "engine/render/zoMaterialOverrideRenderPhase.h"
#include "engine/render/zoMeshLightingRenderPhase.h"
#include "engine/render/zoParticlePhase.h"
#include "engine/render/zoPipeline.h"
#include "engine/render/zoRenderPhaseGroup.h"
#include "engine/render/zoRenderer.h"

namespace zo {

namespace {

// The pipeline's classes in one fixed order before the program's entry, so that the
// class ids do not hang on the order the start-up units happen to run in.
void RegisterPipelineClasses()
{
    EffectOrderInfo::GetStaticClass();
    SortingAlgorithm::GetStaticClass();
    EffectSortingAlgorithm::GetStaticClass();
    DistanceSortingAlgorithm::GetStaticClass();
    RenderQueue::GetStaticClass();
    RenderPhase::GetStaticClass();
    MeshRenderPhase::GetStaticClass();
    PostprocessPhase::GetStaticClass();
    MaterialOverrideRenderPhase::GetStaticClass();
    MeshLightingRenderPhase::GetStaticClass();
    AlphablendMeshLightingRenderPhase::GetStaticClass();
    ParticlePhase::GetStaticClass();
    RenderPhaseGroup::GetStaticClass();
    Pipeline::GetStaticClass();
    Renderer::GetStaticClass();
}

const bool registered = (RegisterPipelineClasses(), true);

} // namespace

} // namespace zo

/*
 * Gives each render order name a small integer, so that a phase and a technique naming the same
 * order meet at the same id. It also keeps the probe that answers whether a pipeline exists.
 */
#include "engine/render/zoRenderOrder.h"

#include <map>
#include <vector>

namespace zo {

namespace {

struct Registry {
    // An id is the index of its name in names; entries are never removed, so ids stay valid.
    std::map<std::u16string, int32_t> ids;
    std::vector<std::u16string> names;
};

Registry& Orders()
{
    static Registry registry;
    return registry;
}

RenderPipelineProbe pipelineProbe = nullptr;

} // namespace

int32_t GetRenderOrderId(const std::u16string& name)
{
    Registry& registry = Orders();
    auto found = registry.ids.find(name);
    if (found != registry.ids.end())
        return found->second;
    const int32_t id = int32_t(registry.names.size());
    registry.ids.emplace(name, id);
    registry.names.push_back(name);
    return id;
}

std::u16string GetRenderOrderName(int32_t id)
{
    const Registry& registry = Orders();
    return id >= 0 && size_t(id) < registry.names.size() ? registry.names[size_t(id)] : std::u16string();
}

bool HasRenderPipeline() { return pipelineProbe && pipelineProbe(); }

void SetRenderPipelineProbe(RenderPipelineProbe probe) { pipelineProbe = probe; }

} // namespace zo

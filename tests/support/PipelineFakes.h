#pragma once
// Header-only: the suites that use it link the render library themselves.
#include "engine/render/zoEffect.h"
#include "engine/render/zoLightFilter.h"
#include "engine/render/zoMaterial.h"
#include "engine/render/zoRenderQueueElement.h"

#include <string>
#include <vector>

// Stand-ins for what the scene hands the render pipeline: elements that note their
// draws, and lights with a record and a box.
namespace test {

// The smallest pipeline file: one phase that draws its queue with the default technique.
inline constexpr const char* kOpaquePipeline = R"(<Pipeline techniqueType="Default" techniqueLodBias="0" defaultPhaseName="Opaque">
  <Phases>
    <MeshRenderPhase name="Opaque"><Queue><RenderQueue/></Queue></MeshRenderPhase>
  </Phases>
</Pipeline>
)";

// Notes each draw as its mark followed by the pass of its own effect, or '-' while its
// own effect is not running (another material drew it).
class MarkedElement : public zo::RenderQueueElement {
public:
    MarkedElement(char mark, zo::Material* material, std::vector<std::string>* log)
        : mark_(mark), material_(material), log_(log) {}

    zo::Material* GetMaterial() override { return material_.GetPtr(); }
    x::Vector3_<float> GetPosition() override { return position; }
    x::Box_<float> GetBounds() override { return bounds; }
    void Render() override
    {
        zo::Effect* effect = GetEffect();
        std::string note(1, mark_);
        note += effect && effect->IsActive() && effect->GetCurrentPass() >= 0 ? char('0' + effect->GetCurrentPass())
                                                                               : '-';
        log_->push_back(note);
    }

    x::Vector3_<float> position{0, 0, 0};
    x::Box_<float> bounds;

private:
    char mark_;
    x::H<zo::Material> material_;
    std::vector<std::string>* log_;
};

inline std::string Joined(const std::vector<std::string>& notes)
{
    std::string out;
    for (const std::string& n : notes)
        out += (out.empty() ? "" : " ") + n;
    return out;
}

class FakeLight : public zo::PipelineLight {
public:
    explicit FakeLight(x::Vector3_<float> at = {0, 0, 0})
    {
        info.light.Type = 1;
        info.light.Position = {at.x, at.y, at.z};
        info.light.Range = 100;
    }
    const zo::LightInfo* GetLightRecord() const override { return &info; }
    bool IsLightActive() const override { return active; }
    uint32_t GetLightGroup() const override { return group; }
    x::Box_<float> GetLightBounds() override { return bounds; }

    zo::LightInfo info;
    x::Box_<float> bounds;
    bool active = true;
    uint32_t group = 0;
};

} // namespace test

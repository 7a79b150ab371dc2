#pragma once
#include "engine/render/zoLightFilter.h"
#include "engine/render/zoRenderPhase.h"

#include <cstdint>

namespace zo {

// Draws its queue once per light of the frame: the first light as the blending of the
// class says, every further one added on top and only where the light's box reaches.
class MeshLightingRenderPhase : public x::ImplementType<MeshLightingRenderPhase, RenderPhase> {
public:
    MeshLightingRenderPhase();
    static void DescribeClass(x::StdClass& cls);

    // Queued with the phase's own filter, which holds the light being drawn.
    void Add(RenderQueueElement* element) override;
    void Pass(int32_t pass) override;

    LightFilter* GetLightFilter() const { return filter_.GetPtr(); }

protected:
    struct Blend {
        uint32_t enable, source, destination;
    };
    virtual Blend FirstLightBlend() const;
    virtual Blend FurtherLightBlend() const;

private:
    x::H<AllLightFilter> filter_;
};

// The same with source-alpha blending, for surfaces that show what lies behind them.
class AlphablendMeshLightingRenderPhase
    : public x::ImplementType<AlphablendMeshLightingRenderPhase, MeshLightingRenderPhase> {
public:
    static void DescribeClass(x::StdClass& cls);

protected:
    Blend FirstLightBlend() const override;
    Blend FurtherLightBlend() const override;
};

} // namespace zo

#pragma once
#include "engine/render/zoRenderPhase.h"

#include <vector>

namespace zo {

// Phases rendered as one: each pass of the group's material renders every child in
// order (once without a material). The group's own queue is never drawn.
class RenderPhaseGroup : public x::ImplementType<RenderPhaseGroup, RenderPhase> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Clear() override;
    void Sort() override;
    void SetEnabled(bool on) override;   // the children's too
    RenderPhase* FindPhase(const std::u16string& name) override;
    void Pass(int32_t pass) override;
    void SetPipeline(Pipeline* pipeline) override;   // the children's too

    // Appends and gives the child the group's pipeline; null is passed over.
    virtual void AddPhase(RenderPhase* phase);
    const std::vector<x::H<RenderPhase>>& GetPhases() const { return phases_; }

private:
    std::vector<x::H<RenderPhase>> phases_;
};

} // namespace zo

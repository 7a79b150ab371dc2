#pragma once
#include "engine/render/zoRenderPhase.h"

namespace zo {

// Draws every queued element with the phase's own material; each time the device state
// changes (an object's matrices set), the override effect's instance parameters are
// applied again, so it sees each object's own transforms.
class MaterialOverrideRenderPhase : public x::ImplementType<MaterialOverrideRenderPhase, RenderPhase> {
public:
    static void DescribeClass(x::StdClass& cls);
    void Pass(int32_t pass) override;

private:
    void OnStateChange();
};

} // namespace zo

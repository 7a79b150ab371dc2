#pragma once
#include "engine/render/zoEffect.h"

namespace zo {

// An effect that loads nothing and has no parameters: the marker a queue renderer
// switches to at the end of a queue, which closes its last run.
class EffectDummy : public Effect {
public:
    void Begin(bool) override {}
    void LoadFromFile(const std::u16string&) override {}
};

} // namespace zo

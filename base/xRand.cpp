#include "base/xRand.h"

namespace x {

int32_t Rand::Next()
{
    // Worker threads may draw too; each draw takes exactly one step of the sequence.
    uint32_t state = state_.load();
    uint32_t next;
    do {
        next = RandStep(state);
    } while (!state_.compare_exchange_weak(state, next));
    return RandBits(next);
}

Rand& Rand::Shared()
{
    static Rand shared;
    return shared;
}

} // namespace x

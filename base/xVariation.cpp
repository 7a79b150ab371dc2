#include "base/xVariation.h"

namespace x {

// The five registered variations.
template class AbsoluteVariation<int32_t>;
template class AbsoluteVariation<float>;
template class AbsoluteVariation<Vector3_<float>>;
template class PartialVariation<int32_t>;
template class PartialVariation<float>;

} // namespace x

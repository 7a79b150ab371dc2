#include "engine/scene/collision/ceStatistics.h"

namespace ce {

x::H<Statistics> statistics;

} // namespace ce

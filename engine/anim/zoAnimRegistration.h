#pragma once

namespace zo {

// Builds every description of the animation family, in the start-up order, before the
// program's entry function: every curve, key and control name is in the class registry
// before any file is read. A description that exists already is left as it is.
void RegisterAnimClasses();

} // namespace zo

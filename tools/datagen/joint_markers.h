#pragma once
// The physics server's joint markers, in the server's order of joint kinds.
#include "tools/datagen/generated_file.h"

#include <vector>

namespace datagen {

extern const char16_t* const kJointFiles[5];
// Their effect, hand-written beside them.
extern const char16_t* const kJointEffect;

std::vector<GeneratedFile> MakeJointMarkers();

} // namespace datagen

#pragma once
#include "engine/anim/zoBaseMatrixC.h"

#include <string>

namespace zo {

// Reads a control file, a small XML file holding one matrix controller ("matrix" or
// "animMatrix" under the root "control"), into the handle; the last valid controller in
// the file wins. The file is opened through the packs; a name that leaves the data
// folders is refused as the file layer refuses it. Errors of the file, the XML and the
// matrix texts are thrown; a wrong root and an unknown element are logged.
void LoadControlFile(const std::u16string& path, x::H<BaseMatrixC>& controller);

} // namespace zo

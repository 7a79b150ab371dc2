#pragma once
#include "platform/os/pfClipboard.h"

#include <memory>

namespace pf {

// The system's clipboard through SDL's video, which must run while it is used: the main
// window's program installs it for as long as its window lives.
std::unique_ptr<Clipboard> MakeSdlClipboard();

} // namespace pf

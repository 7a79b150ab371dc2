#pragma once
#include "platform/gfx/pfGfx.h"

#include <string>

// The device's back buffer as a PNG file; false when it cannot be read or written.
bool SaveBackBuffer(pf::IDirect3DDevice9* device, const std::string& file);

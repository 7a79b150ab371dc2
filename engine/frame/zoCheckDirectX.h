#pragma once
#include <cstdint>
#include <string>

namespace zo {

// What the graphics layer says of itself before the main window exists: whether it can
// open, and when it cannot, the version it found (9.0b is 0x90002) or none.
struct GraphicsPresence {
    bool available = true;
    bool versionKnown = false;
    uint32_t version = 0;
    std::u16string versionText;   // at most 64 characters are shown
};
using GraphicsProbe = GraphicsPresence (*)();

// The probe that CheckDirectX asks; null puts back the default, which finds the layer.
void SetGraphicsProbe(GraphicsProbe probe);

// True when the graphics layer can open. Otherwise the player is told which version was
// found in a "DirectX Version:" box, and the answer is false.
bool CheckDirectX();

// "Pellmark".
std::u16string GetEngineBrand();

} // namespace zo

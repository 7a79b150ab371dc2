/*
 * Asks an exchangeable probe whether graphics can open and, when they cannot, builds the message
 * that names the version found. The default probe answers with the struct's own defaults, so
 * without a replacement the check passes and no box is shown.
 */
#include "engine/frame/zoCheckDirectX.h"

#include "engine/frame/zoMessageBoxes.h"

namespace zo {

namespace {

GraphicsPresence DefaultProbe() { return GraphicsPresence{}; }

GraphicsProbe probe = &DefaultProbe;

constexpr uint32_t kVersion90b = 0x90002;
constexpr size_t kMaxVersionText = 64;

} // namespace

void SetGraphicsProbe(GraphicsProbe p) { probe = p ? p : &DefaultProbe; }

bool CheckDirectX()
{
    const GraphicsPresence presence = probe();
    if (presence.available)
        return true;
    std::u16string version = u"Unknown version of DirectX";
    if (presence.versionKnown) {
        version = u"DirectX " + presence.versionText.substr(0, kMaxVersionText);
        // Only versions above 9.0b, such as 0x90003, get the suffix; 0x90002 itself does not.
        if (presence.version > kVersion90b)
            version += u" or later";
    }
    // No setup program is offered: the graphics layer is part of this installation.
    ShowMessageBox(u"DirectX Version:",
                   u"This program reguires DirectX 9.0c Update (October 2005).\nYou have " + version,
                   pf::MessageBoxButtons::Ok, pf::MessageBoxIcon::Information);
    return false;
}

std::u16string GetEngineBrand() { return u"Pellmark"; }

} // namespace zo

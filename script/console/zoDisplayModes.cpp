/*
 * Lists the screen sizes a graphics object offers and writes the chosen one to the environment's
 * mode variable. The values and fullTexts_ grow together, so one index serves both.
 */
#include "script/console/zoDisplayModes.h"

#include "base/xFormat.h"
#include "script/console/zoEnvironment.h"

namespace zo {

DisplayModes::DisplayModes(ConsoleGraphics* graphics)
{
    if (!graphics)
        return;
    for (const DisplayModeInfo& mode : graphics->GetModes()) {
        if (mode.width < 640 || mode.height < 480)
            continue;
        const std::u16string size = x::FormatString(u"%d x %d", mode.width, mode.height);
        // 800 x 600 at 60 and at 75 Hz gives one value; the mode listed first supplies the full
        // text.
        if (Find(size) >= 0)
            continue;
        AddValue(size);
        fullTexts_.push_back(x::FormatString(u"%d x %d x %d x %d", mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate));
    }
    const DisplayModeInfo current = graphics->GetCurrentMode();
    Set(x::FormatString(u"%d x %d", current.width, current.height));
}

DisplayModes::~DisplayModes() = default;

void DisplayModes::ApplySelected()
{
    Environment* environment = GetEnvironment();
    const int32_t index = GetIndex();
    // A negative index means that nothing is selected.
    if (!environment || index < 0 || index >= static_cast<int32_t>(fullTexts_.size()))
        return;
    if (x::script::StringVar* mode = environment->FindVar<x::script::StringVar>(u"gfx:mode"))
        mode->Set(fullTexts_[static_cast<size_t>(index)]);
}

} // namespace zo

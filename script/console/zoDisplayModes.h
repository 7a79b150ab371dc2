#pragma once
#include "script/console/zoStringEnumVar.h"

#include <string>
#include <vector>

namespace zo {

class ConsoleGraphics;

// The screen sizes of the current adapter, for the options window: one value a size
// ("%d x %d"), and beside it the full text of the first mode of that size.
class DisplayModes : public StringEnumVar {
public:
    explicit DisplayModes(ConsoleGraphics* graphics);
    ~DisplayModes() override;

    // Sets "gfx:mode" of the engine's environment to the full text of the selection.
    void ApplySelected();
    const std::vector<std::u16string>& GetFullTexts() const { return fullTexts_; }

private:
    std::vector<std::u16string> fullTexts_;
};

} // namespace zo

#include "engine/frame/zoMessageBoxes.h"

namespace zo {

namespace {

pf::MessageBoxes* current = nullptr;

} // namespace

void SetMessageBoxes(pf::MessageBoxes* boxes) { current = boxes; }
pf::MessageBoxes* GetMessageBoxes() { return current; }

pf::MessageBoxAnswer ShowMessageBox(const std::u16string& caption, const std::u16string& text,
                                    pf::MessageBoxButtons buttons, pf::MessageBoxIcon icon)
{
    return current ? current->Ask(caption, text, buttons, icon) : pf::MessageBoxAnswer::None;
}

} // namespace zo

/*
 * Routes the engine's message boxes through one replaceable backend and joins the reflection
 * layer's errors to it. While no backend is set, asking returns at once, so a caller must be ready
 * for an answer that is no button.
 */
#include "engine/frame/zoMessageBoxes.h"

#include "base/xReflection.h"

namespace zo {

namespace {

pf::MessageBoxes* current = nullptr;

void ShowReflectionError(const std::u16string& text)
{
    ShowMessageBox(u"Reflection error", text, pf::MessageBoxButtons::Ok, pf::MessageBoxIcon::Error);
}

} // namespace

// The reflection errors of static initialisation have waited for the first boxes.
void SetMessageBoxes(pf::MessageBoxes* boxes)
{
    // Set first, so that errors let out by the next call find a backend to show them.
    current = boxes;
    x::SetReflectionErrorBox(boxes ? &ShowReflectionError : nullptr);
}
pf::MessageBoxes* GetMessageBoxes() { return current; }

pf::MessageBoxAnswer ShowMessageBox(const std::u16string& caption, const std::u16string& text,
                                    pf::MessageBoxButtons buttons, pf::MessageBoxIcon icon)
{
    return current ? current->Ask(caption, text, buttons, icon) : pf::MessageBoxAnswer::None;
}

} // namespace zo

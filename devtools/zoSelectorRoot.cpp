/*
 * Offers each event to the receiver first and falls back on the plain window handling when there
 * is no receiver or it declines.
 */
#include "devtools/zoSelectorRoot.h"

namespace zo {

bool SelectorRoot::HandleEvent(const ui::Event& event)
{
    if (receiver_ && receiver_->HandleEvent(event))
        return true;
    return Window::HandleEvent(event);
}

} // namespace zo

#pragma once
#include "ui/uiWindow.h"

#include <cstdint>

namespace ui {

// The window of the tree with the id, as the control class the caller expects; null when
// no window has the id or it is of another class.
template <class T>
T* FindChildAs(Window* window, int32_t id)
{
    return window ? dynamic_cast<T*>(window->FindChild(id)) : nullptr;
}

} // namespace ui

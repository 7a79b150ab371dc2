#pragma once
#include "ui/uiWindow.h"

namespace ui {

// Holds a window for the time of a call that may release it, when something holds it at
// all: a window nobody holds (a root its owner keeps by pointer) is left alone.
class Keep {
public:
    explicit Keep(Window* window) : window_(window && window->GetRefCount() > 0 ? window : nullptr)
    {
        if (window_)
            window_->AddRef();
    }
    ~Keep()
    {
        if (window_)
            window_->Release();
    }
    Keep(const Keep&) = delete;
    Keep& operator=(const Keep&) = delete;

private:
    Window* window_;
};

} // namespace ui

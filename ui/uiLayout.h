#pragma once
#include "base/xSmartPtr.h"

#include <string>

namespace ui {

class Window;

// A window tree from a layout file of the data. Layouts are outside input: a name that
// leaves the data roots, a file that does not read, a root that is no window or a value
// that does not parse gives null with the reason logged; unknown classes, children of the
// wrong class and unknown attributes are logged by the reader and left out.
x::H<Window> LoadLayout(const std::u16string& fileName);
// The same, with the reason of a null answer in `failure` for a caller that stops on it.
x::H<Window> LoadLayout(const std::u16string& fileName, std::u16string& failure);

} // namespace ui

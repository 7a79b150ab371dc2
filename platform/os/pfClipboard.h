#pragma once
#include <memory>
#include <string>

namespace pf {

// What the program needs of the clipboard: put a text on it, read it back. The
// clipboard in memory serves until the window layer installs the system's.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual bool SetText(const std::u16string& text) = 0;   // false when it is held elsewhere
    virtual std::u16string GetText() = 0;
};

std::unique_ptr<Clipboard> MakeMemoryClipboard();

Clipboard& GetClipboard();
void SetClipboard(std::unique_ptr<Clipboard> clipboard);   // null puts a memory clipboard back

} // namespace pf

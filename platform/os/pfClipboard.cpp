/*
 * Holds the current clipboard in one function-local pointer that starts as a plain in-memory text
 * store and can be swapped.
 */
#include "platform/os/pfClipboard.h"

namespace pf {

namespace {

class MemoryClipboard : public Clipboard {
public:
    bool SetText(const std::u16string& text) override
    {
        text_ = text;
        return true;
    }
    std::u16string GetText() override { return text_; }

private:
    std::u16string text_;
};

std::unique_ptr<Clipboard>& Current()
{
    static std::unique_ptr<Clipboard> clipboard = MakeMemoryClipboard();
    return clipboard;
}

} // namespace

std::unique_ptr<Clipboard> MakeMemoryClipboard() { return std::make_unique<MemoryClipboard>(); }

Clipboard& GetClipboard() { return *Current(); }

// Replacing destroys the old clipboard, so references from GetClipboard must not be kept across
// this call. Null installs a fresh, empty memory clipboard.
void SetClipboard(std::unique_ptr<Clipboard> clipboard)
{
    Current() = clipboard ? std::move(clipboard) : MakeMemoryClipboard();
}

} // namespace pf

/*
 * Passes clipboard text between the program and SDL, turning UTF-16 into SDL's UTF-8 on the way
 * out and back on the way in.
 */
#include "platform/window/pfSdlClipboard.h"

#include "platform/os/pfUtf8.h"

#include <SDL.h>

namespace pf {

namespace {

class SdlClipboard : public Clipboard {
public:
    bool SetText(const std::u16string& text) override { return SDL_SetClipboardText(Utf16ToUtf8(text).c_str()) == 0; }

    std::u16string GetText() override
    {
        char* text = SDL_GetClipboardText();   // empty, never null, when there is none
        if (!text)
            return {};
        std::u16string wide = Utf8ToUtf16(text);
        // SDL leaves the buffer to its caller, so it is freed once converted.
        SDL_free(text);
        return wide;
    }
};

} // namespace

std::unique_ptr<Clipboard> MakeSdlClipboard() { return std::make_unique<SdlClipboard>(); }

} // namespace pf

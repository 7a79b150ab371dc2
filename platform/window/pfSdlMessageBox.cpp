#include "platform/window/pfSdlMessageBox.h"

#include "platform/os/pfUtf8.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <mutex>

namespace pf {

namespace {

class SdlMessageBoxes : public MessageBoxes {
public:
    MessageBoxAnswer Ask(const std::u16string& caption, const std::u16string& text, MessageBoxButtons buttons,
                         MessageBoxIcon icon) override
    {
        // One box at a time, whichever thread asks.
        std::lock_guard<std::mutex> hold(lock_);
        const std::string title = Utf16ToUtf8(caption);
        const std::string message = Utf16ToUtf8(text);
        const SDL_MessageBoxButtonData yesNo[] = {
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(MessageBoxAnswer::No), "No"},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(MessageBoxAnswer::Yes), "Yes"},
        };
        const SDL_MessageBoxButtonData ok[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
             static_cast<int>(MessageBoxAnswer::Ok), "OK"},
        };
        SDL_MessageBoxData data{};
        data.flags = icon == MessageBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                     : icon == MessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                       : SDL_MESSAGEBOX_INFORMATION;
        data.title = title.c_str();
        data.message = message.c_str();
        data.numbuttons = buttons == MessageBoxButtons::YesNo ? 2 : 1;
        data.buttons = buttons == MessageBoxButtons::YesNo ? yesNo : ok;
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) != 0) {
            std::fprintf(stderr, "message box [%s] %s cannot be shown: %s\n", title.c_str(), message.c_str(),
                         SDL_GetError());
            return MessageBoxAnswer::None;
        }
        if (pressed < 0)   // closed without a button
            return buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
        return static_cast<MessageBoxAnswer>(pressed);
    }

private:
    std::mutex lock_;
};

} // namespace

std::unique_ptr<MessageBoxes> MakeSdlMessageBoxes() { return std::make_unique<SdlMessageBoxes>(); }

} // namespace pf

#pragma once
#include "ui/uiGfxButton.h"
#include "ui/uiWindow.h"

#include <cstdint>
#include <string>

namespace ui {
class GfxEdit;
class GfxMultilineText;
}

namespace g {

// The chat panel of the club's bar and the game screen: the history (child 0), the entry
// line (1), Send (2) and Clear history (3). Every chat window made from a layout joins a
// process-wide registry; the game addresses them by index there (0 the club's, 1 the
// game screen's). A copy made by cloning stays out of it.
class WndChat : public x::ImplementType<WndChat, ui::Window> {
public:
    static constexpr int32_t kHistory = 0;
    static constexpr int32_t kEntry = 1;
    static constexpr int32_t kSend = 2;
    static constexpr int32_t kClearHistory = 3;

    static void DescribeClass(x::StdClass& cls);

    WndChat();
    WndChat(const WndChat& other);
    ~WndChat() override;

    void OnLoaded() override;
    Window* Clone() const override { return MakeClone(*this); }
    void OnCloned() override;
    bool SetFocus() override { return FocusFirstChild(); }
    bool OnPress(ui::EventList& list, bool byMouse) override;
    void UpdateSelf(ui::EventList& list) override;

    // The entry line's text to the server, unless it is empty; the history shows only
    // what comes back.
    void Send();
    void ClearHistory();

    ui::GfxMultilineText* GetHistory() const;
    ui::GfxEdit* GetEntry() const;

    // The controller's ways in; an index outside the registry or a window that is gone
    // is ignored.
    static void AddChatLine(int32_t index, const std::u16string& text);
    static void ClearChat(int32_t index);
    // The window at the registry's index, null when there is none.
    static WndChat* GetChat(int32_t index);

private:
    void ConnectButtons();
    void DisconnectButtons();
    void OnSendClick(ui::Button*) { Send(); }
    void OnClearClick(ui::Button*) { ClearHistory(); }

    // The buttons this window listens to, so that it can stop when it goes first.
    x::WH<ui::GfxButton> sendButton_;
    x::WH<ui::GfxButton> clearButton_;
};

} // namespace g

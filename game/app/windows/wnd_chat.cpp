#include "game/app/windows/wnd_chat.h"

#include "game/app/controller/game.h"
#include "game/app/net/net_session.h"
#include "ui/uiGfxEdit.h"
#include "ui/uiGfxMultilineText.h"

#include <vector>

namespace g {

namespace {

// Entries are never taken out, so the others keep their indices; the entry of a window
// that is gone goes to the next chat window made, so that a rebuilt screen gets its old
// index back and the registry holds no more entries than windows ever lived at once.
std::vector<x::WH<WndChat>>& ChatWindows()
{
    static std::vector<x::WH<WndChat>> registry;
    return registry;
}

void Enter(WndChat* window)
{
    for (x::WH<WndChat>& entry : ChatWindows())
        if (!entry) {
            entry = window;
            return;
        }
    ChatWindows().emplace_back(window);
}

} // namespace

void WndChat::DescribeClass(x::StdClass& cls) { cls.Register(u"WndChat", &x::NewObject<WndChat>); }

WndChat::WndChat() { Enter(this); }

WndChat::WndChat(const WndChat& other) : x::ImplementType<WndChat, ui::Window>(other) {}

WndChat::~WndChat() { DisconnectButtons(); }

void WndChat::OnLoaded()
{
    Window::OnLoaded();
    if (ui::GfxEdit* entry = GetEntry())
        entry->SetString(u"");
    if (auto* send = x::DynamicCast<ui::GfxButton>(GetChild(kSend)))
        send->SetText(Lookup(u"UI.Menu.Club.Bar.BtnSend"));
    if (auto* clear = x::DynamicCast<ui::GfxButton>(GetChild(kClearHistory)))
        clear->SetText(Lookup(u"UI.Menu.Club.Bar.BtnClearHistory"));
    ConnectButtons();
    if (ui::GfxMultilineText* history = GetHistory())
        history->SetWrapText(true);
}

// The buttons' connections stay with the source: the copy's own buttons are its to hear.
void WndChat::OnCloned() { ConnectButtons(); }

void WndChat::ConnectButtons()
{
    DisconnectButtons();
    sendButton_ = x::DynamicCast<ui::GfxButton>(GetChild(kSend));
    clearButton_ = x::DynamicCast<ui::GfxButton>(GetChild(kClearHistory));
    if (ui::GfxButton* send = sendButton_.Get())
        send->onClick.Connect(this, &WndChat::OnSendClick);
    if (ui::GfxButton* clear = clearButton_.Get())
        clear->onClick.Connect(this, &WndChat::OnClearClick);
}

void WndChat::DisconnectButtons()
{
    if (ui::GfxButton* send = sendButton_.Get())
        send->onClick.Disconnect(this, &WndChat::OnSendClick);
    if (ui::GfxButton* clear = clearButton_.Get())
        clear->onClick.Disconnect(this, &WndChat::OnClearClick);
    sendButton_ = nullptr;
    clearButton_ = nullptr;
}

bool WndChat::OnPress(ui::EventList& list, bool byMouse)
{
    for (int32_t index : {kHistory, kEntry}) {
        const x::H<Window> child{GetChild(index)};
        if (child && (byMouse ? child->mouseOver : ui::FocusWindow == child.GetPtr()))
            return child->SetFocus();
    }
    return Window::OnPress(list, byMouse);
}

// The panel's own controls report to it: their clicks are no commands of the screen
// around it, whose ids they might share.
void WndChat::UpdateSelf(ui::EventList& list)
{
    Window::UpdateSelf(list);
    if (ui::GfxEdit* entry = GetEntry(); entry && ui::FindEvent(list, entry, ui::kEventClick, true))
        Send();
    for (ui::GfxButton* button : {sendButton_.Get(), clearButton_.Get()})
        if (button)
            ui::FindEvent(list, button, ui::kEventClick, true);
}

ui::GfxMultilineText* WndChat::GetHistory() const { return x::DynamicCast<ui::GfxMultilineText>(GetChild(kHistory)); }

ui::GfxEdit* WndChat::GetEntry() const { return x::DynamicCast<ui::GfxEdit>(GetChild(kEntry)); }

void WndChat::Send()
{
    ui::GfxEdit* entry = GetEntry();
    if (!entry || !GetHistory() || entry->GetText().empty())
        return;
    const std::u16string text = entry->GetText();
    if (Game* game = GetGame())
        game->SendChatText(text);
    entry->SetString(u"");
}

void WndChat::ClearHistory()
{
    if (ui::GfxMultilineText* history = GetHistory())
        history->Clear();
}

WndChat* WndChat::GetChat(int32_t index)
{
    const std::vector<x::WH<WndChat>>& registry = ChatWindows();
    return index >= 0 && size_t(index) < registry.size() ? registry[size_t(index)].Get() : nullptr;
}

void WndChat::AddChatLine(int32_t index, const std::u16string& text)
{
    if (WndChat* chat = GetChat(index))
        if (ui::GfxMultilineText* history = chat->GetHistory())
            history->AddText(text, true);
}

void WndChat::ClearChat(int32_t index)
{
    WndChat* chat = GetChat(index);
    if (!chat)
        return;
    chat->ClearHistory();
    if (ui::GfxEdit* entry = chat->GetEntry())
        entry->SetString(u"");
}

} // namespace g

#include "game/app/controller/game.h"

#include "base/xException.h"
#include "base/xStr.h"
#include "game/app/controller/game_log.h"
#include "game/app/windows/wnd_chat.h"
#include "game/protocol/msg_players.h"
#include "game/protocol/peer_text.h"

namespace g {

namespace {

constexpr int32_t kClubChat = 0;
constexpr int32_t kTableChat = 1;

} // namespace

void Game::AddChatLine(int32_t window, const std::u16string& line)
{
    WndChat::AddChatLine(window, line);
    if (onChat)
        onChat(u"AddChatLine " + x::IntToStr(window) + u" " + line);
}

void Game::ClearChat(int32_t window)
{
    WndChat::ClearChat(window);
    if (onChat)
        onChat(u"ClearChat " + x::IntToStr(window));
}

void Game::PostChatLine(const std::u16string& text)
{
    if (StateObject* state = GetCurrentState())
        state->ShowHint(text);
    AddChatLine(current_ == kStateGame ? kTableChat : kClubChat, text);
}

void Game::PostSystemChatLine(const std::u16string& key, const std::vector<std::u16string>& arguments)
{
    // The key is the server's: one our texts do not hold shows nothing, and says so.
    std::u16string text;
    try {
        text = Lookup(key);
    } catch (const x::Exception& e) {
        LogGameLine(u"system chat dropped: " + e.GetText());
        return;
    }
    // The line is ours and keeps its colours; what the server puts in is a peer's.
    std::vector<std::u16string> plain;
    plain.reserve(arguments.size());
    for (const std::u16string& argument : arguments)
        plain.push_back(snMsg::ShownPeerText(argument, snMsg::PeerControls::Spaced));
    PostChatLine(snMsg::SubstituteArguments(text, plain));
}

void Game::ShowPrivateMessage(const std::u16string& sender, const std::u16string& text)
{
    // Both texts are the players' own: put in, never read as a format.
    const std::u16string line =
        snMsg::SubstituteArguments(u"^0[%s^0]^0: %s", {snMsg::ShownPeerText(sender, snMsg::PeerControls::Spaced),
                                                       snMsg::ShownPeerText(text, snMsg::PeerControls::Spaced)});
    StateObject* state = GetCurrentState();
    if (state && (current_ == kStateGame || current_ == kStateClub)) {
        state->ShowHint(line);
        AddChatLine(current_ == kStateGame ? kTableChat : kClubChat, line);
        return;
    }
    ShowMessageBox(line, kBoxOk, kAskNothing);
}

} // namespace g

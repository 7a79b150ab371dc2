#pragma once
#include "game/protocol/message.h"

#include <initializer_list>
#include <string>

namespace g {

// Sets the reaction of every message the server sends. Each reaction writes its received
// line and fields to the game log, then acts on the controller, which it finds through
// GetGame(); without one it only logs.
void InstallReactions();

// The groups, each in its own file.
void InstallProgramReactions();   // program state, lobby and club data
void InstallChatReactions();      // chat, private messages and the server's questions
void InstallTableReactions();     // the game table

// Every reaction's first lines in the game log: "* in: 'Name' message received", then each
// field line given (its label and value, as the reaction words them).
void LogReceived(const snMsg::Message& message, std::initializer_list<std::u16string> fieldLines = {});

// Sets the reaction of the class M: a message of its id reaches the function as an M.
template <class M>
void SetReactionOf(void (*reaction)(M&))
{
    snMsg::SetReaction(M::kId, [reaction](snMsg::Message& message) {
        if (auto* typed = dynamic_cast<M*>(&message))
            reaction(*typed);
    });
}

} // namespace g

/*
 * Installs the three groups of message reactions with one call and gives them a common way to log
 * what arrived, the message's line before its fields.
 */
#include "game/app/net/reactions.h"

#include "game/app/controller/game_log.h"
#include "game/protocol/message.h"

namespace g {

void InstallReactions()
{
    InstallProgramReactions();
    InstallChatReactions();
    InstallTableReactions();
}

void LogReceived(const snMsg::Message& message, std::initializer_list<std::u16string> fieldLines)
{
    LogGameLine(snMsg::ReceivedLine(message));
    for (const std::u16string& line : fieldLines)
        LogGameLine(line);
}

} // namespace g

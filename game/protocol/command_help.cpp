/*
 * Keeps the help texts of the chat commands in one list shared by the whole process. The
 * constructor of BaseCommandControl fills it once, and CommandHelpLines gives read access to it.
 * The two Command operations are stubs that a derived class can override.
 */
#include "game/protocol/command_help.h"

#include <iterator>
#include <mutex>

namespace snMsg {

namespace {

// The list keeps this order. Adjacent literals without a comma between them join into one entry,
// which is how the long lines are split; a comma lost between two commands would merge them.
const char16_t* const kHelp[] = {
    u"^1\\pm [player] [message] - private message to a player",
    u"^1\\pmf [message] - private message to all friends",
    u"^1\\list - commands list",
    u"^1\\ban [player] [hours] - ban specific player",
    u"^1\\unban [player] - unban specific player",
    u"^1\\kick [player]- kick specific player",
    u"^1\\mute [player] [hours] - mute player. he cant send messages",
    u"^1\\unmute [player] - unmute player. let him write messages",
    u"^1\\warn [player] [message] [level] - warn player. [message] - warn reason. [level] - warrning level "
    u"(stockable), when players warn level reaches 100 he is banned",
    u"^1\\unwarn [player] [index] - take off warning. [index] - index of warning, starting from 0",
    u"^1\\void [table] - reset game at specific table",
    u"^1\\broadcast [message] - send message to all players",
    u"^1\\tournament [name] [start date mm/dd/yyyy] [start time hh:mm] [number of players] [single/double type "
    u"0/1] [difficulty amt/pro] - start new tournament",
    u"^1\\repeatabletourney [name] [week day 1-7] [start time hh:mm] [number of players] [single/double type "
    u"0/1] [difficulty amt/pro] - start new repeatable tournament",
    u"^1\\canceltournament [name] - cancel tournament [name]",
    u"^1\\chairman [name] - promote player to chairman status",
    u"^1\\delchairman [name] - demote player to member status",
    u"^1\\director [name] - promote player to director status",
    u"^1\\deldirector [name] - demote player to member status",
    u"^1\\resetstat [name] - reset players statistics",
    u"^1\\block [name] - block player(name) and players computer from logging in",
    u"^1\\unblock [name] - unblock player and players computer",
    u"^1\\addclub [name] [access] [maxplayers] - add club [name](15 symbols is a maximum) with access level "
    u"[access] and with maximum [maxplayers] players",
    u"^1\\removeclub [club] - remove club [club]",
};

// A function-local static is built on the first call, so the list exists even if another static
// object's constructor needs it first.
std::vector<std::u16string>& HelpLines()
{
    static std::vector<std::u16string> lines;
    return lines;
}

} // namespace

BaseCommandControl::BaseCommandControl()
{
    // Player records are made on the receiving threads as well as on the main thread.
    static std::once_flag filled;
    // Threads that construct at the same moment wait here until the fill is complete, so none
    // leaves the constructor with a half-filled list. Later constructions skip the copying.
    std::call_once(filled, [] { HelpLines().assign(std::begin(kHelp), std::end(kHelp)); });
}

bool BaseCommandControl::Command(std::u16string, int32_t) { return false; }
bool BaseCommandControl::Command(int32_t, int32_t) { return false; }

const std::vector<std::u16string>& CommandHelpLines()
{
    // Returns the shared list itself, so a reference taken before the first fill shows the lines
    // afterwards.
    return HelpLines();
}

} // namespace snMsg

#include "game/app/practice_callbacks.h"

#include "engine/frame/zoProgram.h"
#include "game/table/game_callbacks.h"
#include "script/console/zoConsolePrint.h"

#include <string>
#include <vector>

namespace g {

namespace {

// The arguments are names of players: substituted, never a format.
void PostChatToLog(int32_t, const std::u16string& key, const std::vector<std::u16string>& args)
{
    std::u16string line = u"system chat: " + key;
    for (size_t i = 0; i < args.size(); ++i)
        line += (i == 0 ? u" " : u", ") + args[i];
    zo::ConsoleOrLog(line);
}

void SendNothingShot(const SnookerShotData&) {}
void SendNothingCue(int32_t, float, float) {}
void SendNothingMovedBall(int32_t, float, float, float) {}
void SendNothingFinished() {}

} // namespace

void ConfirmPracticeExit()
{
    if (zo::Program* program = zo::GetProgram())
        program->Quit();
}

void InstallPracticeCallbacks()
{
    GameCallbacks = {};
    GameCallbacks.systemChat = &PostChatToLog;
    GameCallbacks.leaveGame = &ConfirmPracticeExit;
    GameCallbacks.shotData = &SendNothingShot;
    GameCallbacks.cueData = &SendNothingCue;
    GameCallbacks.movedBall = &SendNothingMovedBall;
    GameCallbacks.finishedPlayshot = &SendNothingFinished;
}

void RemovePracticeCallbacks() { GameCallbacks = {}; }

} // namespace g

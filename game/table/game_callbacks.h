#pragma once
#include "game/table/snooker_shot_data.h"

#include <cstdint>
#include <string>
#include <vector>

namespace g {

// What the game screen, the referee and the rules core ask of the game application,
// which they must not include: plain functions the application installs once. Every
// entry may be null ("not available"), so callers test it before the call.
struct GameCallbackTable {
    // A leading integer that the game does not use, the text key and the strings for
    // its %s placeholders.
    void (*systemChat)(int32_t lead, const std::u16string& key, const std::vector<std::u16string>& args) = nullptr;
    void (*help)() = nullptr;
    void (*buddyList)() = nullptr;
    void (*playersOnline)() = nullptr;
    void (*concede)() = nullptr;
    void (*reportAbuse)() = nullptr;
    void (*pageModerator)() = nullptr;
    void (*invite)() = nullptr;
    void (*kick)() = nullptr;
    void (*options)() = nullptr;
    void (*standUp)() = nullptr;
    void (*startGame)() = nullptr;
    void (*joinGame)(int32_t seat) = nullptr;
    void (*rerackRequest)(int32_t type) = nullptr;
    void (*movedBall)(int32_t ball, float x, float y, float z) = nullptr;
    void (*tableTap)(const std::u16string& text) = nullptr;
    void (*cueData)(int32_t ball, float yaw, float pitch) = nullptr;
    void (*shotData)(const SnookerShotData& shot) = nullptr;
    void (*leaveGame)() = nullptr;
    void (*finishedPlayshot)() = nullptr;
};

// The process's table; all null until the application fills it.
extern GameCallbackTable GameCallbacks;

} // namespace g

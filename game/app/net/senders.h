#pragma once
#include "game/table/snooker_shot_data.h"

#include <cstdint>
#include <string>
#include <vector>

namespace g {

// The senders the referee and the rules core reach through the callback table. Each does
// nothing without the controller or without a client.
void SendGameShotData(const SnookerShotData& shot);
// At most one every quarter second, and an unchanged aim not at all.
void SendCueData(int32_t ball, float yaw, float pitch);
void SendFinishedPlayshot();
// At most one every quarter second.
void SendGameMovedBall(int32_t ball, float x, float y, float z);
void SendRerackRequest(int32_t type);
// A seat of the game screen's panel: 0 and 1 the first players of the teams, 2 and 3 the
// second ones, at the own table.
void SendJoinGameByIndex(int32_t index);
void SendReportAbuse();
void SendGameTableTap(const std::u16string& text);

// Offline at the table the server sends no system chat: the line is made here.
void PostSystemChat(const std::u16string& key, const std::vector<std::u16string>& args);

// The throttles' last times start again from 0, as at the program's start (for tests).
void ResetSendThrottles();

} // namespace g

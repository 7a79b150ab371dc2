// What the server's table messages make the controller do with the referee: the game's
// settings, the seats and the opponent's shot. Every value here is the server's and may be
// anything; what the referee cannot take is refused and written to the game log.
#include "game/app/controller/game.h"

#include "base/xStr.h"
#include "engine/devices/zoSoundBuffer.h"
#include "game/app/controller/game_log.h"
#include "game/app/program/global_data.h"
#include "game/protocol/enums.h"
#include "game/protocol/msg_table.h"
#include "game/referee/snooker_game_referee.h"

#include <iterator>

namespace g {

namespace {

// The table colour code's setting; 0, 3 and every code outside 1 to 8 are green.
ConfigData::Colour ConfigData::* const kTableColours[] = {
    &ConfigData::clrGreen,  &ConfigData::clrBlue,   &ConfigData::clrRed,  &ConfigData::clrGreen,
    &ConfigData::clrBlack,  &ConfigData::clrYellow, &ConfigData::clrPurple, &ConfigData::clrTeal,
    &ConfigData::clrDarkGreen,
};

ConfigData::Colour TableColour(int32_t code)
{
    const auto member = code >= 0 && code < int32_t(std::size(kTableColours)) ? kTableColours[code]
                                                                              : &ConfigData::clrGreen;
    if (g_GlobalData && g_GlobalData->config)
        return (*g_GlobalData->config).*member;
    // Before the settings are read the defaults stand.
    const x::H<ConfigData> defaults(new ConfigData);
    return (*defaults).*member;
}

} // namespace

SnookerGameReferee* Game::GetReferee() { return dynamic_cast<SnookerGameReferee*>(GameReferee); }

void Game::ApplyGameSettings(const snMsg::GameRecord& settings)
{
    SnookerGameReferee* referee = GetReferee();
    if (!referee)
        return;
    const int32_t players = settings.playersCount == EGamePlayersCount_2x2 ? 4 : 2;
    const ConfigData::Colour colour = TableColour(settings.tableColour);
    freeLeave_ = true;
    referee->ShotTimeLimit = float(settings.shotTime);
    referee->SetTableColor(colour.r, colour.g, colour.b, colour.a);
    // The placer and the dump read the type as an index of their lists: a type they do not
    // know keeps the one before.
    if (settings.gameType >= EGameType_Snooker && settings.gameType <= EGameType_RedsScattered)
        referee->GameType = settings.gameType;
    else
        LogGameLine(u"game type " + x::IntToStr(settings.gameType) + u" refused");
    if (settings.difficulty == EGameDifficulty_Amateur || settings.difficulty == EGameDifficulty_Professional)
        referee->SetDifficulty(settings.difficulty);
    else
        LogGameLine(u"difficulty " + x::IntToStr(settings.difficulty) + u" refused");
    referee->SetupGame(players, false);
    onlineTable_ = true;
}

void Game::SeatPlayer(const std::u16string& name, int32_t team, int32_t index)
{
    SnookerGameReferee* referee = GetReferee();
    if (!referee)
        return;
    // An empty name is nobody's, not even ours before the login.
    const bool own = !name.empty() && name == login_;
    if (own)
        freeLeave_ = team < 0;
    if (team >= 0 && index >= 0) {
        const PlayerInfo* player = FindPlayer(name);
        const int32_t type = player ? player->playerType : 0;
        // Counted wide: a peer's index near the top of the range must not wrap into a seat.
        const int64_t seat = int64_t(team) + 2 * int64_t(index);
        const bool seated = seat < SnookerGameReferee::kSeats &&
                            referee->AddPlayer(int32_t(seat), name, type, own, u"", u"");
        if (!seated)
            LogGameLine(u"player '" + name + u"' not seated (team " + x::IntToStr(team) + u", index " +
                        x::IntToStr(index) + u")");
    }
    referee->SetWatcher(freeLeave_);
}

void Game::PlayShotData(const SnookerShotData& shot)
{
    SnookerGameReferee* referee = GetReferee();
    if (!referee)
        return;
    CloseMessageBox(kAskShotTimeEnd);
    referee->StopShotClock();
    referee->SetShotData(shot);
    // A record the referee refused leaves the last shot stored: played, it would strike
    // that one again from where the balls lie now.
    if (!(referee->GetStoredShotData() == shot)) {
        LogGameLine(u"shot of ball " + x::IntToStr(shot.ballIndex) + u" refused");
        return;
    }
    referee->SetPlayShotMode();
}

bool Game::CloseMessageBox(int32_t context)
{
    if (!messageBox_ || !messageBox_->IsActiveModal() || messageBox_->id != context)
        return false;
    messageBox_->Close();
    return true;
}

void Game::PlayTapSound()
{
    if (tapSound_)
        tapSound_->Play(false);
}

} // namespace g

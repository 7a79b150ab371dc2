// What the controller keeps for the club: its clock, which the server sets and which runs
// on between two settings, its banners, and its game settings' dialog.
#include "game/app/controller/game.h"

#include "base/xClock.h"
#include "game/app/club/banners.h"
#include "game/app/screens/state_club.h"

#include <cmath>

namespace g {

// The club's screen brings its game settings with it; no other state has them.
void Game::ShowClubGameSettings()
{
    if (auto* club = dynamic_cast<ClubState*>(GetCurrentState()))
        club->ShowGameSettings();
}

void Game::SetClubTime(uint16_t hours, uint16_t minutes, uint16_t seconds)
{
    clockHours_ = hours;
    clockMinutes_ = minutes;
    clockSeconds_ = seconds;
    clockAccumulated_ = 0;
    clockCounter_ = x::GetTicks();
}

snMsg::SystemTime Game::GetClubTime()
{
    const int64_t now = x::GetTicks();
    const int64_t frequency = x::GetTickFrequency();
    if (frequency > 0)
        clockAccumulated_ += double(now - clockCounter_) / double(frequency);
    clockCounter_ = now;
    const double total = clockAccumulated_ + clockHours_ * 3600.0 + clockMinutes_ * 60.0 + clockSeconds_;
    const double hours = std::floor(total / 3600);
    const double minutes = std::floor((total - 3600 * hours) / 60);
    const double seconds = std::floor(total - 3600 * hours - 60 * minutes);
    snMsg::SystemTime time;
    time.hour = uint16_t(hours);
    time.minute = uint16_t(minutes);
    time.second = uint16_t(seconds);
    return time;
}

void Game::SelectBanners(const std::u16string& clubName) { banners_->Select(clubName); }

} // namespace g

/*
 * Decides by a steady clock which connections may try a login or send a message and which are to
 * be dropped. It closes nothing itself: Connected, LoginFailed and Overdue tell the caller whom to
 * drop, and Gone then forgets the connection. A login passes MayTryLogin first and ends in
 * LoggedIn or LoginFailed, which keep the failure counts that MayTryLogin's answers rest on. The
 * two maps have no lock here, so calls must not overlap.
 */
#include "tools/gameserver/guard.h"

#include "game/protocol/msg_single.h"
#include "game/protocol/msg_table.h"
#include "tools/gameserver/logged_text.h"

#include <algorithm>

namespace gs {

namespace {

// Whole seconds read as "5 s", anything else stays exact: 250 gives "250 ms" and 1500 gives "1500
// ms".
std::string Seconds(int32_t ms)
{
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

} // namespace

Guard::Guard(GuardLimits limits, std::function<void(const std::string& line)> log)
    : limits_(limits), log_(std::move(log))
{
}

// The newcomer is recorded first and so counts among the waiting: with a bound of 16, the
// seventeenth makes the oldest go. Of two that began at the same instant the lower number is
// taken, and one call names at most one.
std::optional<uint32_t> Guard::Connected(uint32_t connection)
{
    connections_[connection].since = Clock::now();
    std::optional<uint32_t> oldest;
    int32_t waiting = 0;
    for (const auto& [id, c] : connections_) {
        if (c.loggedIn || c.overdue)
            continue;
        ++waiting;
        if (!oldest || c.since < connections_[*oldest].since)
            oldest = id;
    }
    if (waiting <= limits_.maxWaiting || !oldest)
        return std::nullopt;
    // The mark keeps it from being counted or named again, here or by Overdue, until Gone removes
    // it.
    connections_[*oldest].overdue = true;
    log_("connection " + std::to_string(*oldest) + " dropped: more than " + std::to_string(limits_.maxWaiting) +
         " connections wait for a login");
    return oldest;
}

void Guard::LoggedIn(uint32_t connection, const std::u16string& account)
{
    Connection& c = connections_[connection];
    c.loggedIn = true;
    c.failures = 0;
    // Forgets the account's failures, since only failures in a row lead to a lock.
    accounts_.erase(account);
}

void Guard::LoggedOut(uint32_t connection)
{
    // A lookup with [] would make a new record for a connection that has left, and nothing might
    // ever remove it.
    const auto found = connections_.find(connection);
    if (found == connections_.end())
        return;   // gone already
    found->second.loggedIn = false;
    found->second.since = Clock::now();
}

void Guard::Gone(uint32_t connection) { connections_.erase(connection); }

// A refused try is not counted as a failure and does not lengthen the wait or the lock.
std::optional<std::string> Guard::MayTryLogin(uint32_t connection, const std::u16string* account)
{
    const Clock::time_point now = Clock::now();
    Connection& c = connections_[connection];
    if (now < c.nextTry)
        return "another try within " + Seconds(limits_.loginRetryMs) + " of a failed one";
    if (account) {
        const auto found = accounts_.find(*account);
        if (found != accounts_.end() && now < found->second.lockedUntil)
            return "the account " + LoggedPeerText(*account) + " is locked after " +
                   std::to_string(limits_.failuresPerAccount) + " failed logins";
    }
    return std::nullopt;
}

// With the default limits a connection's first failure costs nothing, the second makes it wait 1
// s, and the third answers true. The account's count runs apart from this, so failures from
// several connections add up to its lock.
bool Guard::LoginFailed(uint32_t connection, const std::u16string* account)
{
    const Clock::time_point now = Clock::now();
    Connection& c = connections_[connection];
    // A slip of the fingers may be put right at once; after that each try waits.
    if (++c.failures >= 2)
        c.nextTry = now + std::chrono::milliseconds(limits_.loginRetryMs);
    if (account) {
        Account& a = accounts_[*account];
        // Failures during a lock are not counted, so they cannot prolong it. The count starts
        // again from 0, so after the lock it takes the full number of failures to lock once more.
        if (now >= a.lockedUntil && ++a.failures >= limits_.failuresPerAccount) {
            a.failures = 0;
            a.lockedUntil = now + std::chrono::milliseconds(limits_.accountLockMs);
            log_("the account " + LoggedPeerText(*account) + " is locked for " + Seconds(limits_.accountLockMs) +
                 " after " + std::to_string(limits_.failuresPerAccount) + " failed logins");
        }
    }
    if (c.failures < limits_.failuresPerConnection)
        return false;
    log_("connection " + std::to_string(connection) + " dropped after " + std::to_string(c.failures) +
         " failed logins");
    return true;
}

// A token bucket: each message costs one token, and one token returns every interval, up to the
// burst. With a burst of 5 and 1000 ms, five chat lines pass at once; a sixth 400 ms later finds
// 0.4 of a token and is refused, and one at about 1000 ms passes. Tokens are taken only from 1
// upwards, so a used bucket never falls below 0 and cannot be mistaken for an unused one.
bool Guard::Take(Bucket& bucket, int32_t burst, int32_t intervalMs, Clock::time_point now)
{
    if (bucket.tokens < 0) {
        bucket.tokens = burst;
    } else {
        const double ms = std::chrono::duration<double, std::milli>(now - bucket.last).count();
        bucket.tokens = std::min<double>(burst, bucket.tokens + ms / std::max(intervalMs, 1));
    }
    // Moved on even for a refusal: the time until now is already in the tokens and would otherwise
    // count twice.
    bucket.last = now;
    if (bucket.tokens < 1)
        return false;
    bucket.tokens -= 1;
    return true;
}

bool Guard::Allow(uint32_t connection, Kind kind)
{
    // Other messages use no bucket and are not limited here.
    if (kind == Kind::Other)
        return true;
    Connection& c = connections_[connection];
    const bool chat = kind == Kind::Chat;
    if (Take(chat ? c.chat : c.moves, chat ? limits_.chatBurst : limits_.moveBurst,
             chat ? limits_.chatIntervalMs : limits_.moveIntervalMs, Clock::now()))
        return true;
    log_("connection " + std::to_string(connection) + (chat ? ": chat" : ": lobby moves") + " faster than one every " +
         Seconds(chat ? limits_.chatIntervalMs : limits_.moveIntervalMs) + " refused");
    return false;
}

std::vector<uint32_t> Guard::Overdue()
{
    const Clock::time_point now = Clock::now();
    std::vector<uint32_t> out;
    for (auto& [id, c] : connections_) {
        // One that Connected has already named is passed over; a wait of exactly the deadline is
        // overdue.
        if (c.loggedIn || c.overdue || now - c.since < std::chrono::milliseconds(limits_.loginDeadlineMs))
            continue;
        c.overdue = true;
        out.push_back(id);
        log_("connection " + std::to_string(id) + " dropped: not logged in within " + Seconds(limits_.loginDeadlineMs));
    }
    return out;
}

Guard::Kind KindOfMessage(uint32_t id)
{
    using namespace snMsg;
    if (id == ChatTextMessage::kId)
        return Guard::Kind::Chat;
    for (const uint32_t move : {LobbyRequestMessage::kId, RefreshClubsMessage::kId, ClubProceedMessage::kId,
                                Return2LoginMessage::kId, Return2LobbyMessage::kId, ClubRequestMessage::kId,
                                RefreshTablesMessage::kId, GameSettingsMessage::kId, JoinGameMessage::kId,
                                GSettingsCancelMessage::kId, NewsRequestMessage::kId, ObserveGameMessage::kId,
                                Top10RequestMessage::kId})
        if (id == move)
            return Guard::Kind::Move;
    // A message not listed above is not rate-limited, so a new lobby move needs its place in the
    // list.
    return Guard::Kind::Other;
}

} // namespace gs

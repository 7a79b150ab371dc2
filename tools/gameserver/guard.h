#pragma once
// The server's guard against hostile connections: a connection holds a player's place only
// once it has logged in, and one that has not within the deadline is dropped, as is the
// oldest of too many waiting at once; failed logins are throttled per connection and per
// account, and a connection that keeps failing is dropped; chat and lobby moves are
// rate-limited per connection. It logs every drop and refusal; the server asks it and
// drops whom it names.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gs {

struct GuardLimits {
    // Connections that have not yet asked the transport to join, and how long they may
    // take to ask.
    int32_t maxJoining = 64;
    int32_t joinDeadlineMs = 5000;
    int32_t loginDeadlineMs = 5000;   // from the connection, or from a return to the login
    int32_t maxWaiting = 16;          // connections not logged in at once
    int32_t loginRetryMs = 1000;      // a connection's next try after its second failure
    int32_t failuresPerConnection = 3;
    int32_t failuresPerAccount = 5;   // in a row, from any connections: the account locks
    int32_t accountLockMs = 30000;
    // Chat lines and lobby moves: a burst, then one every interval.
    int32_t chatBurst = 5;
    int32_t chatIntervalMs = 1000;
    int32_t moveBurst = 10;
    int32_t moveIntervalMs = 250;
};

class Guard {
public:
    using Clock = std::chrono::steady_clock;

    Guard(GuardLimits limits, std::function<void(const std::string& line)> log);

    // A new connection; answers the one to drop to keep the waiting within their bound.
    std::optional<uint32_t> Connected(uint32_t connection);
    void LoggedIn(uint32_t connection, const std::u16string& account);
    void LoggedOut(uint32_t connection);   // back at the login: its deadline runs again
    void Gone(uint32_t connection);

    // Before a login's password is looked at: why it is refused, or nothing. `account`
    // is null for a name no account has.
    std::optional<std::string> MayTryLogin(uint32_t connection, const std::u16string* account);
    // A wrong name or password; true when the connection is to be dropped for it.
    bool LoginFailed(uint32_t connection, const std::u16string* account);

    enum class Kind : uint8_t { Chat, Move, Other };
    // Whether the connection may send a message of the kind now; false is logged.
    bool Allow(uint32_t connection, Kind kind);

    // Connections past their login deadline, each named once and logged.
    std::vector<uint32_t> Overdue();

private:
    struct Bucket {
        double tokens = -1;   // -1: full, not yet used
        Clock::time_point last;
    };
    struct Connection {
        Clock::time_point since;   // of the wait for a login
        bool loggedIn = false;
        bool overdue = false;
        int32_t failures = 0;
        Clock::time_point nextTry;
        Bucket chat, moves;
    };
    struct Account {
        int32_t failures = 0;
        Clock::time_point lockedUntil;
    };

    bool Take(Bucket& bucket, int32_t burst, int32_t intervalMs, Clock::time_point now);

    GuardLimits limits_;
    std::function<void(const std::string&)> log_;
    std::map<uint32_t, Connection> connections_;
    std::map<std::u16string, Account> accounts_;   // only accounts that exist
};

// Chat lines, lobby and club moves, and the rest.
Guard::Kind KindOfMessage(uint32_t messageId);

} // namespace gs

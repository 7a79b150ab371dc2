#pragma once
// A local game server over the DirectPlay host on 127.0.0.1: accounts and logins, the
// lobby's clubs, each club's tables (one against one or two against two) with seats and
// watchers, chat, private messages, buddies, player information, top tens, kicks,
// invitations, tournaments, the relay of aim and shots, its own solver replaying every
// shot and the game's referee judging it, corrections, shot-time ends, frames and
// matches, concessions, re-racks and leaving. It sends each message only where the
// client's protocol state takes it, answers each request or tells the player why not,
// and keeps a transcript of everything it sent to each player and a trace of its solvers.
#include "game/protocol/message.h"
#include "tools/gameserver/accounts.h"
#include "tools/gameserver/guard.h"
#include "tools/gameserver/tournaments.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pf::dplay {
class Host;
}

namespace gs {

struct ServerOptions {
    uint16_t port = 12542;   // velkin's "net:port"; 0 lets the system pick
    std::vector<Account> accounts;
    std::vector<std::u16string> clubs = {u"Bar"};
    int32_t tablesPerClub = 4;
    int32_t frameShotLimit = 0;                // shots in a frame before it ends; 0 no limit
    int32_t finishedShotTimeoutMs = 20000;     // how long a shot's replay may take the clients
    // The tournaments the server offers; the first is open for registration.
    std::vector<Tournament> tournaments;
    // How often each player is asked for a keep-alive reply and how long one may send
    // nothing before it is dropped as stalled; 0: the host's own.
    int32_t keepAliveIntervalMs = 0;
    int32_t silenceTimeoutMs = 0;
    // The bounds on connections that have not logged in, on failed logins and on chat.
    GuardLimits guard;
    // The server's time of day in every state change; null: the local time.
    std::function<void(int16_t& hour, int16_t& minute, int16_t& second)> timeOfDay;
    // Every log line, already through the secrets filter; null: standard error.
    std::function<void(const std::string& line)> log;
    // Each line of the solvers' trace as it is made, and each transcript line with the
    // player's login name ("" before the login); null: kept for the test face alone.
    std::function<void(const std::string& line)> trace;
    std::function<void(const std::u16string& player, const std::string& line)> transcript;
};

// Players logged in at once; a connection takes a place only by logging in.
constexpr uint32_t kMaxPlayers = 16;
// Malformed or out-of-state messages in a row that drop their sender.
constexpr int32_t kMaxRefusedInARow = 10;

class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on 127.0.0.1 at the options' port; false when it cannot.
    bool Start();
    uint16_t Port() const;

    // The test face. The player's id by login name (0: none logged in by that name).
    uint32_t PlayerOf(const std::u16string& name) const;
    // Sends any catalogue message to a player as it stands, target included.
    bool Push(uint32_t player, snMsg::Message& message);
    // What was sent to a player, a line a message: the id, the target state, then each
    // field as " label=value" (secret fields left out).
    std::vector<std::string> Transcript(uint32_t player) const;
    // A line for every shot at rest on any table, in order.
    std::vector<std::string> SolverTrace() const;
    std::vector<std::string> LogLines() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace gs

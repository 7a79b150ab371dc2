#pragma once
#include <cstdint>

namespace snMsg {

// The protocol states as the wire numbers them: a StateChange's target and every message's
// target state. The first four are the server's processes a StateChange moves between; the
// chat and the player list hang below the club and the game table.
enum ProcessId : int32_t {
    kProcessLogin = 0,
    kProcessLobby = 1,
    kProcessClub = 2,
    kProcessGame = 3,
    kProcessChat = 4,
    kProcessPlayers = 5,
};

// The sub-states, one number one meaning whichever state has it.
enum SubStateId : int32_t {
    kSubMain = 0,            // the login, the lobby's and club's lists, the chat, the player list
    kSubStateData = 2,       // the lobby or club waiting for its data; the player list before it
    kSubIdle = 3,            // the lobby or club between downloads
    kSubPicture = 4,         // a club's icon (lobby) or its texture (club) on its way
    kSubGameSettings = 5,    // the club's dialog for a new table's settings
    kSubStartFrame = 6,      // the game table before the frame
    kSubWaitOpponent = 7,    // the game table waiting for the opponent
    kSubShotMode = 8,        // the local player's shot
    kSubWatchMode = 9,       // the opponent's shot
    kSubShotPlayed = 10,     // the shot's data out, the balls running
    kSubRerack = 11,         // a re-rack or a concession put to the other side
    kSubGameEnd = 12,        // the frame over, a start offered
};

} // namespace snMsg

/*
 * Describes message bodies as typed fields: each Fields function visits its members in wire order,
 * and the visitor does the reading or writing. GameRecord holds the layout of one game and is
 * shared by the club's table list and the settings of a single game, which differ in what a
 * missing field does. Reordering the calls changes the wire format, while reordering the members
 * does not.
 */
#pragma once
#include "game/protocol/message.h"

namespace snMsg {

// The messages that list a club's tables, set up a game and carry its course apart from
// the shots.

// One table's game: 12 fixed bytes, then the players and the watchers.
struct GameRecord {
    uint8_t table = 0, gameType = 0, playersCount = 0, difficulty = 0;
    uint8_t tableColour = 0, access = 0, rated = 0, raceTo = 0;
    int32_t shotTime = 0;
    std::vector<std::u16string> players, watchers;

    // The caller picks the rule for missing data: the table list passes kStop, so a short record
    // ends the reading quietly, while the settings pass kThrow. playersCount travels as its own
    // byte and is not derived from the length of players.
    static void Fields(FieldVisitor& f, GameRecord& r, Missing m)
    {
        f.Byte(u"table", r.table, m);
        f.Byte(u"game type", r.gameType, m);
        f.Byte(u"players count", r.playersCount, m);
        f.Byte(u"difficulty", r.difficulty, m);
        f.Byte(u"table colour", r.tableColour, m);
        f.Byte(u"access", r.access, m);
        f.Byte(u"rated", r.rated, m);
        f.Byte(u"race to", r.raceTo, m);
        f.Int32(u"shot time", r.shotTime, m);
        f.TextList(u"players", r.players, m, m);
        f.TextList(u"watchers", r.watchers, m, m);
    }
};

class TablesDataMessage : public Message {
    SN_MESSAGE_ID(318)
    void Fields(FieldVisitor& f) override
    {
        f.List(u"tables", tables, kStop, [](FieldVisitor& v, GameRecord& r) { GameRecord::Fields(v, r, kStop); });
    }
    std::vector<GameRecord> tables;
};

class GameSettingsMessage : public Message {
    SN_MESSAGE_ID(321)
    void Fields(FieldVisitor& f) override { GameRecord::Fields(f, game, kThrow); }
    GameRecord game;
};

class JoinGameMessage : public Message {
    SN_MESSAGE_ID(322)
    JoinGameMessage() : Message(4, Overflow::Throw) {}
    void Fields(FieldVisitor& f) override
    {
        f.Byte(u"table", table, kThrow);
        f.Byte(u"team", team, kThrow);
        f.Byte(u"player", player, kThrow);
    }
    uint8_t table = 0, team = 0, player = 0;
};

class GameScoreMessage : public Message {
    SN_MESSAGE_ID(332)
    GameScoreMessage() : Message(16) {}
    void Fields(FieldVisitor& f) override
    {
        // The array's length is fixed, and its four int32 values fill the 16-byte limit set in the
        // constructor, so a longer array needs a higher limit.
        f.Array(u"score", scores, [](FieldVisitor& v, int32_t& s) { v.Int32(u"", s); });
    }
    std::array<int32_t, 4> scores{};
};

class GameAddPlayerMessage : public Message {
    SN_MESSAGE_ID(338)
    void Fields(FieldVisitor& f) override
    {
        f.Text(u"player", player);
        f.Int32(u"team", team);
        f.Int32(u"index", index);
    }
    std::u16string player;
    int32_t team = 0, index = 0;
};

class PlayerDropResponseMessage : public Message {
    SN_MESSAGE_ID(363)
    void Fields(FieldVisitor& f) override
    {
        f.Text(u"player", player);
        // The answer must be present: 0 is also the initial value, so an absent byte would
        // otherwise look like a real answer of 0.
        f.Byte(u"answer", answer, kThrow);
    }
    std::u16string player;
    uint8_t answer = 0;
};

// The limit is 5 bytes: four for the int32 and one for the flag.
class GameBallOnTypeMessage : public Message {
    SN_MESSAGE_ID(364)
    GameBallOnTypeMessage() : Message(5) {}
    void Fields(FieldVisitor& f) override
    {
        f.Int32(u"ball on type", ballOnType);
        f.Byte(u"flag", flag);
    }
    int32_t ballOnType = 0;
    uint8_t flag = 0;
};

class FramesCountMessage : public Message {
    SN_MESSAGE_ID(365)
    FramesCountMessage() : Message(12) {}
    void Fields(FieldVisitor& f) override
    {
        f.Int32(u"score1", score1);
        f.Int32(u"score2", score2);
        f.Int32(u"max", max);
    }
    int32_t score1 = 0, score2 = 0, max = 0;
};

class GameRemoveSpectatorMessage : public Message {
    SN_MESSAGE_ID(391)
    void Fields(FieldVisitor& f) override
    {
        f.Text(u"text", text);
        f.Int32(u"table", table, kThrow);
    }
    std::u16string text;
    int32_t table = 0;
};

} // namespace snMsg

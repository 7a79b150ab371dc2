#pragma once
#include "game/protocol/command_help.h"
#include "game/protocol/message.h"

namespace snMsg {

// The messages that describe the players online, their statistics and rankings, the
// system and private chat, the invitations and the name lists.

// A list of names whose count and every name must be there.
class ClubsInfoExpiredMessage : public Message {
    SN_MESSAGE_ID(308)
    void Fields(FieldVisitor& f) override { f.TextList(u"names", names, kThrow, kThrow); }
    std::vector<std::u16string> names;
};

class PlayersNamesMessage : public ClubsInfoExpiredMessage {
    SN_MESSAGE_ID(336)
};

class BuddyListMessage : public ClubsInfoExpiredMessage {
    SN_MESSAGE_ID(351)
};

class KickListMessage : public ClubsInfoExpiredMessage {
    SN_MESSAGE_ID(376)
};

// One online player. The texts sit between the numbers on the wire. The fields named
// kept* are only kept with the record: the client gives them no meaning of its own.
struct PlayerRecord {
    std::u16string name;
    uint8_t playerType = 1;   // EPlayerType, a visitor until told otherwise
    int8_t table = -1;        // negative: at no table
    uint8_t keptFlag = 0;     // true when non-zero
    std::u16string keptText;
    int32_t rating = 1000;
    int32_t tournamentRanking = 0;
    uint8_t tableStar = 0;    // non-zero: the player list shows " *" after the table number
    int32_t keptNumber1 = 0, keptNumber2 = 0;
    std::u16string lastText;
    BaseCommandControl commands;

    static void Fields(FieldVisitor& f, PlayerRecord& r)
    {
        f.Text(u"name", r.name);
        f.Byte(u"player type", r.playerType);
        f.SignedByte(u"table", r.table);
        f.Byte(u"first flag", r.keptFlag);
        f.Text(u"second text", r.keptText);
        f.Int32(u"rating", r.rating);
        f.Int32(u"tournament ranking", r.tournamentRanking);
        f.Byte(u"marker", r.tableStar);
        f.Int32(u"first number", r.keptNumber1);
        f.Int32(u"second number", r.keptNumber2);
        f.StreamString(u"last text", r.lastText);
    }
};

class PlayersBasicInfoMessage : public Message {
    SN_MESSAGE_ID(325)
    void Fields(FieldVisitor& f) override { f.List(u"players", players, kStop, &PlayerRecord::Fields); }
    std::vector<PlayerRecord> players;
};

class AddPlayerMessage : public Message {
    SN_MESSAGE_ID(327)
    void Fields(FieldVisitor& f) override { PlayerRecord::Fields(f, player); }
    PlayerRecord player;
};

class UpdatePlayerMessage : public AddPlayerMessage {
    SN_MESSAGE_ID(329)
};

// A system chat line: the key of its text in the text table and the texts for its "%s".
class ChatSystemMessage : public Message {
    SN_MESSAGE_ID(346)
    void Fields(FieldVisitor& f) override
    {
        f.Text(u"ansitext", ansitext);
        f.TextList(u"arguments", arguments, kThrow, kStop);
    }
    // The looked-up text with the arguments in place of its placeholders.
    std::u16string Compose(const std::u16string& lookedUp) const;

    std::u16string ansitext;
    std::vector<std::u16string> arguments;
};

// Fills the "%s" of a text with the arguments in order, literally: an argument is never
// read as a format, a "%s" beyond the arguments becomes empty, and a "%" before any other
// character stands for that character ("%%" gives "%").
std::u16string SubstituteArguments(const std::u16string& text, const std::vector<std::u16string>& arguments);

struct Top10Entry {
    std::u16string name;   // empty: not shown
    int32_t value = 0;
};

// Four lists of ten, row by row: row 1 of the four lists, then row 2, and so on.
class Top10Message : public Message {
    SN_MESSAGE_ID(354)
    void Fields(FieldVisitor& f) override
    {
        f.Array(u"entries", entries, [](FieldVisitor& v, Top10Entry& e) {
            v.Text(u"name", e.name);
            v.Int32(u"value", e.value);
        });
    }
    std::array<Top10Entry, 40> entries;
};

// Tournaments won, runner-up, semi-finals, quarter-finals, streak, games played, wins,
// losses, highest break, breaks 30-59, breaks 60-99, centuries, maximums.
using StatisticsBlock = std::array<int32_t, 13>;

// What is not received shows as not available: the numbers that can say so start at -1.
class FullInfoMessage : public Message {
    SN_MESSAGE_ID(359)
    void Fields(FieldVisitor& f) override
    {
        const auto number = [](FieldVisitor& v, int32_t& n) { v.Int32(u"", n); };
        f.Array(u"amateur", amateur, number);
        f.Array(u"professional", professional, number);
        f.DateTime(u"member since", memberSince);
        f.Text(u"name", name);
        f.DateTime(u"birthday", birthday);
        f.Int32(u"sex", sex);
        f.Text(u"country", country);
        f.Text(u"comment", comment);
        f.Int32(u"kicks", kicks);
        f.TextList(u"warning texts", warningTexts);
        f.Int32(u"warnings", warnings);
        f.Int32(u"games cancelled", gamesCancelled);
    }
    StatisticsBlock amateur{}, professional{};
    SystemTime memberSince, birthday;
    std::u16string name, country, comment;
    int32_t sex = -1;
    int32_t kicks = -1;
    std::vector<std::u16string> warningTexts;
    int32_t warnings = -1, gamesCancelled = -1;
};

// Sent: the addressee; received: the sender.
class PrivateMessage : public Message {
    SN_MESSAGE_ID(361)
    void Fields(FieldVisitor& f) override
    {
        f.Text(u"player", player);
        f.Text(u"message", message);
    }
    std::u16string player, message;
};

class InviteRequestMessage : public Message {
    SN_MESSAGE_ID(378)
    void Fields(FieldVisitor& f) override
    {
        f.Text(u"player", player);
        f.Byte(u"moderator", moderator);
        f.List(u"names", names, kStop, [](FieldVisitor& v, std::u16string& n) { v.StreamString(u"", n); });
    }
    std::u16string player;
    uint8_t moderator = 0;
    std::vector<std::u16string> names;
};

class InviteConfirmMessage : public Message {
    SN_MESSAGE_ID(379)
    void Fields(FieldVisitor& f) override
    {
        f.Text(u"name", name);
        f.Byte(u"ok", ok, kThrow);
        f.Byte(u"moderator", moderator, kThrow);
    }
    std::u16string name;
    uint8_t ok = 0, moderator = 0;
};

} // namespace snMsg

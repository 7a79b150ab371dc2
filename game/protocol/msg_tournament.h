#pragma once
#include "game/protocol/message.h"

namespace snMsg {

// The tournament schedule, the registration and the ladder.

struct TournamentItem {
    std::u16string name;
    uint32_t firstNumber = 0, secondNumber = 0;   // shown joined by "/"
    uint32_t level = 0;                           // 1 amateur, 2 professional
    uint32_t format = 0;                          // 1 one against one, 2 two against two
    double start = 0.0;                           // days since midnight of 30 December 1899

    static void Fields(FieldVisitor& f, TournamentItem& t)
    {
        f.Text(u"name", t.name);
        f.Packed(u"first number", t.firstNumber);
        f.Packed(u"second number", t.secondNumber);
        f.Packed(u"level", t.level);
        f.Packed(u"format", t.format);
        f.Double64(u"start", t.start);
    }
};

class TournamentsDataMessage : public Message {
    SN_MESSAGE_ID(320)
    void Fields(FieldVisitor& f) override { f.List(u"tournaments", tournaments, kStop, &TournamentItem::Fields); }
    std::vector<TournamentItem> tournaments;
};

class TrnLoginRequestMessage : public Message {
    SN_MESSAGE_ID(380)
    void Fields(FieldVisitor& f) override
    {
        f.Byte(u"type", type);
        f.TextList(u"teams", teams);
        f.StreamString(u"tournament", tournament);
        f.Byte(u"started", started);
        f.Byte(u"full", full);
    }
    uint8_t type = 0;   // 1 one against one, 2 two against two
    std::vector<std::u16string> teams;
    std::u16string tournament;   // empty: only watching is possible
    uint8_t started = 0, full = 0;
};

// The password is never logged.
class TrnLoginMessage : public Message {
    SN_MESSAGE_ID(381)
    void Fields(FieldVisitor& f) override
    {
        f.Text(u"login", login, kThrow);
        f.SecretText(u"password", password, kThrow);
        f.Byte(u"newTeam", newTeam, kThrow);
        f.Byte(u"spectator", spectator);
    }
    std::u16string login, password;
    uint8_t newTeam = 0, spectator = 0;
};

// One list of names per ladder column; a column cut short stays with the names it got.
class TrnLadderMessage : public Message {
    SN_MESSAGE_ID(382)
    void Fields(FieldVisitor& f) override
    {
        f.Byte(u"type", type);
        f.List(
            u"columns", columns, kStop,
            [](FieldVisitor& v, std::vector<std::u16string>& column) { v.TextList(u"", column); }, Partial::Keep);
    }
    uint8_t type = 0;
    std::vector<std::vector<std::u16string>> columns;
};

// An automation date as calendar date and time, to the millisecond.
SystemTime AutomationDateToTime(double date);

} // namespace snMsg

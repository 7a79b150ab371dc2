#pragma once
#include "game/protocol/message.h"

namespace snMsg {

// The messages of the login, the change of server process, the club list of the lobby
// and the club files.

// The server process to enter, with the server's time of day.
class StateChangeMessage : public Message {
    SN_MESSAGE_ID(302)
    StateChangeMessage() : Message(10) {}
    void Fields(FieldVisitor& f) override
    {
        f.Int16(u"hour", hour);
        f.Int16(u"minute", minute);
        f.Int16(u"second", second);
        f.Int32(u"procid", procid);
    }
    int16_t hour = 0, minute = 0, second = 0;
    int32_t procid = 0;   // 0 login, 1 lobby, 2 club, 3 game
};

// The numbers travel before the texts. The password is never logged.
class LoginMessage : public Message {
    SN_MESSAGE_ID(305)
    void Fields(FieldVisitor& f) override
    {
        f.Int32(u"first", first, kThrow);
        f.Int32(u"second", second, kThrow);
        f.Text(u"login", login, kThrow);
        f.SecretText(u"password", password, kThrow);
        f.Text(u"machine id", machineId, kThrow);
    }
    std::u16string login, password;
    std::u16string machineId;   // decimal, as ComputeMachineId gives it
    int32_t first = 0;
    int32_t second = 1020;
};

struct ClubRecord {
    std::u16string name, description;
    int32_t firstValue = 0, players = 0, maxPlayers = 0, clubType = 0;
    SystemTime time;

    static void Fields(FieldVisitor& f, ClubRecord& r, Missing m)
    {
        f.Text(u"name", r.name, m);
        f.Text(u"description", r.description, m);
        f.Int32(u"first value", r.firstValue, m);
        f.Int32(u"players", r.players, m);
        f.Int32(u"max players", r.maxPlayers, m);
        f.Int32(u"club type", r.clubType, m);
        f.DateTime(u"time", r.time, m);
    }
};

class ClubsInfoMessage : public Message {
    SN_MESSAGE_ID(307)
    void Fields(FieldVisitor& f) override
    {
        f.List(u"clubs", clubs, kThrow, [](FieldVisitor& v, ClubRecord& r) { ClubRecord::Fields(v, r, kThrow); });
    }
    std::vector<ClubRecord> clubs;
};

class ClubIconMessage : public Message {
    SN_MESSAGE_ID(311)
    void Fields(FieldVisitor& f) override
    {
        f.Text(u"name", name);
        f.Byte(u"second", second);
        f.Block(u"data", data);
    }
    std::u16string name;
    uint8_t second = 0;
    std::vector<uint8_t> data;
};

class ClubTextureMessage : public ClubIconMessage {
    SN_MESSAGE_ID(316)
};

class ClubFileInfoMessage : public Message {
    SN_MESSAGE_ID(315)
    void Fields(FieldVisitor& f) override
    {
        f.Text(u"name", name);
        f.Int32(u"number", number);
    }
    std::u16string name;
    int32_t number = 0;
};

class SummonClubNameMessage : public Message {
    SN_MESSAGE_ID(390)
    void Fields(FieldVisitor& f) override
    {
        f.Text(u"clubName", clubName);
        f.Int32(u"clubType", clubType, kThrow);
    }
    std::u16string clubName;
    int32_t clubType = 0;
};

} // namespace snMsg

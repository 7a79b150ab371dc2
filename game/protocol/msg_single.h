#pragma once
#include "game/protocol/message.h"

#include <type_traits>

namespace snMsg {

// The messages of one field: a text, a byte or an int32. Each family root owns the field
// and its rules; the classes derived from it change only the id and the reaction. The
// field's log name differs between them and is handed to the root.

// One text; the families of the requests without content and of the one-name messages.
class TextFieldMessage : public Message {
public:
    void Fields(FieldVisitor& f) override { f.Text(fieldName_, text); }
    std::u16string text;

protected:
    explicit TextFieldMessage(const char16_t* fieldName) : fieldName_(fieldName) {}

private:
    const char16_t* fieldName_;
};

class DisconnectMessage : public TextFieldMessage {
    SN_MESSAGE_ID(304)
    DisconnectMessage() : TextFieldMessage(u"text") {}
};

class ClubProceedMessage : public TextFieldMessage {
    SN_MESSAGE_ID(310)
    ClubProceedMessage() : TextFieldMessage(u"club") {}

protected:
    explicit ClubProceedMessage(const char16_t* fieldName) : TextFieldMessage(fieldName) {}
};

#define SN_EMPTY_TEXT_MESSAGE(NAME, ID) \
    class NAME : public DisconnectMessage { SN_MESSAGE_ID(ID) };
SN_EMPTY_TEXT_MESSAGE(ResetClientMessage, 301)
SN_EMPTY_TEXT_MESSAGE(LobbyRequestMessage, 306)
SN_EMPTY_TEXT_MESSAGE(RefreshClubsMessage, 309)
SN_EMPTY_TEXT_MESSAGE(Return2LoginMessage, 312)
SN_EMPTY_TEXT_MESSAGE(Return2LobbyMessage, 313)
SN_EMPTY_TEXT_MESSAGE(ClubRequestMessage, 314)
SN_EMPTY_TEXT_MESSAGE(RefreshTablesMessage, 317)
SN_EMPTY_TEXT_MESSAGE(RefreshTournamentsMessage, 319)
SN_EMPTY_TEXT_MESSAGE(GSettingsCancelMessage, 323)
SN_EMPTY_TEXT_MESSAGE(PlayersInfoRequestMessage, 324)
SN_EMPTY_TEXT_MESSAGE(PersonalInfoRequestMessage, 326)
SN_EMPTY_TEXT_MESSAGE(GameStartMessage, 330)
SN_EMPTY_TEXT_MESSAGE(GameExitMessage, 335)
SN_EMPTY_TEXT_MESSAGE(GameClearPlayersMessage, 339)
SN_EMPTY_TEXT_MESSAGE(FinishedPlayshotMessage, 340)
SN_EMPTY_TEXT_MESSAGE(ErrorMessage, 344)
SN_EMPTY_TEXT_MESSAGE(NewsRequestMessage, 347)
SN_EMPTY_TEXT_MESSAGE(SummonPlayerMessage, 353)
SN_EMPTY_TEXT_MESSAGE(Top10RequestMessage, 355)
SN_EMPTY_TEXT_MESSAGE(PageModeratorMessage, 368)
SN_EMPTY_TEXT_MESSAGE(ReportAbuseMessage, 369)
SN_EMPTY_TEXT_MESSAGE(KickRequestMessage, 375)
SN_EMPTY_TEXT_MESSAGE(TrnLadderRequestMessage, 383)
SN_EMPTY_TEXT_MESSAGE(TrnWithdrawMessage, 384)
SN_EMPTY_TEXT_MESSAGE(GameShotTimeEndRequestMessage, 385)
SN_EMPTY_TEXT_MESSAGE(GameShotStartMessage, 392)
SN_EMPTY_TEXT_MESSAGE(FrameEndMessage, 393)
SN_EMPTY_TEXT_MESSAGE(GameStandUpMessage, 394)
#undef SN_EMPTY_TEXT_MESSAGE

#define SN_NAME_MESSAGE(NAME, ID, FIELD) \
    class NAME : public ClubProceedMessage { SN_MESSAGE_ID(ID) NAME() : ClubProceedMessage(FIELD) {} };
SN_NAME_MESSAGE(TextMessage, 300, u"text")
SN_NAME_MESSAGE(RemovePlayerMessage, 328, u"player")
SN_NAME_MESSAGE(GameRemovePlayerMessage, 337, u"player")
SN_NAME_MESSAGE(GameTableTapMessage, 343, u"text")
SN_NAME_MESSAGE(ChatTextMessage, 345, u"ansitext")
SN_NAME_MESSAGE(NewsTextMessage, 348, u"text")
SN_NAME_MESSAGE(AddBuddyMessage, 349, u"buddy name")
SN_NAME_MESSAGE(RemoveBuddyMessage, 350, u"buddy name")
SN_NAME_MESSAGE(PlayersNameMessage, 357, u"text")
SN_NAME_MESSAGE(FullInfoRequestMessage, 358, u"player")
SN_NAME_MESSAGE(PlayerDropRequestMessage, 362, u"player")
SN_NAME_MESSAGE(KickPlayerMessage, 374, u"player")
SN_NAME_MESSAGE(GameInviteMessage, 377, u"player")
#undef SN_NAME_MESSAGE

// One number: a byte or an int32, with the rule for its absence and the maximum body.
template <class T, Missing IfMissing>
class NumberFieldMessage : public Message {
public:
    void Fields(FieldVisitor& f) override
    {
        if constexpr (std::is_same_v<T, uint8_t>)
            f.Byte(fieldName_, value, IfMissing);
        else
            f.Int32(fieldName_, value, IfMissing);
    }
    T value = 0;

protected:
    explicit NumberFieldMessage(const char16_t* fieldName) : Message(sizeof(T)), fieldName_(fieldName) {}

private:
    const char16_t* fieldName_;
};

// The sub-state to enter within the named state.
class SubStateChangeMessage : public NumberFieldMessage<int32_t, kStop> {
    SN_MESSAGE_ID(303)
    SubStateChangeMessage() : NumberFieldMessage(u"substate") {}
};

// A byte whose absence is quiet.
class GameActivePlayerMessage : public NumberFieldMessage<uint8_t, kStop> {
    SN_MESSAGE_ID(341)
    GameActivePlayerMessage() : GameActivePlayerMessage(u"player") {}

protected:
    using NumberFieldMessage::NumberFieldMessage;
};

class ObserveGameMessage : public GameActivePlayerMessage {
    SN_MESSAGE_ID(352)
    ObserveGameMessage() : GameActivePlayerMessage(u"table") {}
};

class GamePlayersNumMessage : public GameActivePlayerMessage {
    SN_MESSAGE_ID(360)
    GamePlayersNumMessage() : GameActivePlayerMessage(u"player_count") {}
};

// A byte that must be there: a user's answer or a state the referee needs.
class RerackResponseMessage : public NumberFieldMessage<uint8_t, kThrow> {
    SN_MESSAGE_ID(371)
    RerackResponseMessage() : RerackResponseMessage(u"ok") {}

protected:
    using NumberFieldMessage::NumberFieldMessage;
};

class GameFreeballMessage : public RerackResponseMessage {
    SN_MESSAGE_ID(372)
    GameFreeballMessage() : RerackResponseMessage(u"param") {}
};

class GameShowJoinPanelMessage : public RerackResponseMessage {
    SN_MESSAGE_ID(373)
    GameShowJoinPanelMessage() : RerackResponseMessage(u"show") {}
};

class GameShotTimeEndMessage : public RerackResponseMessage {
    SN_MESSAGE_ID(386)
    GameShotTimeEndMessage() : RerackResponseMessage(u"value") {}
};

// An int32 that must be there.
class MissedBookedResponseMessage : public NumberFieldMessage<int32_t, kThrow> {
    SN_MESSAGE_ID(367)
    MissedBookedResponseMessage() : MissedBookedResponseMessage(u"responce") {}

protected:
    using NumberFieldMessage::NumberFieldMessage;
};

class MissedBookedRequestMessage : public MissedBookedResponseMessage {
    SN_MESSAGE_ID(366)
    MissedBookedRequestMessage() : MissedBookedResponseMessage(u"value") {}
};

class RerackRequestMessage : public MissedBookedResponseMessage {
    SN_MESSAGE_ID(370)
    RerackRequestMessage() : MissedBookedResponseMessage(u"type") {}
};

// An int32 whose absence is quiet.
class CurrBreakMessage : public NumberFieldMessage<int32_t, kStop> {
    SN_MESSAGE_ID(388)
    CurrBreakMessage() : NumberFieldMessage(u"data") {}
};

class TableTapIndexMessage : public CurrBreakMessage {
    SN_MESSAGE_ID(389)
};

} // namespace snMsg

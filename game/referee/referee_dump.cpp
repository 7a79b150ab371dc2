// The referee's whole state as one block of the game's state dump, declared as tables of
// fields: a label and how its value reads, in the dump's order.
#include "game/referee/snooker_game_referee.h"

#include "base/xFormat.h"
#include "game/protocol/enums.h"

namespace g {

namespace {

using R = SnookerGameReferee;
using P = SnookerGameReferee::PlayerInfo;
using S = SnookerGameReferee::Shot;

// The overloads let the rows below call Text on a field without naming a format: the field's
// declared type picks it. Signed values keep their sign, so a ball type of -1, meaning no ball,
// shows as -1.
std::u16string Text(int32_t value) { return x::FormatString(u"%d", value); }
std::u16string Text(uint32_t value) { return x::FormatString(u"%u", value); }
// Flags come out as a digit, so they read like the numeric fields in the block.
std::u16string Text(bool value) { return value ? u"1" : u"0"; }
std::u16string Text(float value) { return x::FormatString(u"%f", value); }
// Returns a copy, so that a string field such as Name fits the same row form as the numbers.
std::u16string Text(const std::u16string& value) { return value; }

// One row of a dump table; T is the object the row reads. The lambdas in the tables capture
// nothing, so they convert to plain function pointers, and a row can depend on nothing but the
// object it is handed.
template <class T>
struct Field {
    // Carries its own colon and trailing space, because Lines puts nothing between label and
    // value.
    const char16_t* label;
    // Takes the whole object rather than a pointer to a member, so a row can reach into a nested
    // record (frame.LastShot), cast a value (ShotBallcode) or join several into one (TableColor).
    std::u16string (*text)(const T&);
};

// clang-format off
const Field<R> kRefereeHead[] = {
    { u"FramesA: ",                   [](const R& r) { return Text(r.FramesA); } },
    { u"FramesB: ",                   [](const R& r) { return Text(r.FramesB); } },
    { u"FramesBestOf: ",              [](const R& r) { return Text(r.FramesBestOf); } },
    { u"Watcher: ",                   [](const R& r) { return Text(r.Watcher); } },
    { u"Started: ",                   [](const R& r) { return Text(r.Started); } },
    { u"GameEnd: ",                   [](const R& r) { return Text(r.GameEnd); } },
    { u"State: ",                     [](const R& r) { return Text(r.State); } },
    { u"NumPlayers: ",                [](const R& r) { return Text(r.NumPlayers); } },
    { u"Local: ",                     [](const R& r) { return Text(r.Local); } },
    { u"LastShot: ",                  [](const R& r) { return Text(r.frame.LastShot); } },
    { u"RespottedBlack: ",            [](const R& r) { return Text(r.RespottedBlack); } },
    { u"EnableDragBall: ",            [](const R& r) { return Text(r.EnableDragBall); } },
};

// ShotBallcode is cast to unsigned because it is a set of bits, packed by OnPocket from a red
// count and flags for the colours and the cue ball. Printed signed, a set top bit would turn it
// into a negative number.
const Field<S> kShotFields[] = {
    { u"Player: ",                    [](const S& s) { return Text(s.Player); } },
    { u"BallOnType: ",                [](const S& s) { return Text(s.BallOnType); } },
    { u"AnyColor: ",                  [](const S& s) { return Text(s.AnyColor); } },
    { u"BookedBallType: ",            [](const S& s) { return Text(s.BookedBallType); } },
    { u"CueBallIdx: ",                [](const S& s) { return Text(s.CueBallIdx); } },
    { u"CueBallType: ",               [](const S& s) { return Text(s.CueBallType); } },
    { u"FromSide: ",                  [](const S& s) { return Text(s.FromSide); } },
    { u"FirstBallIdx: ",              [](const S& s) { return Text(s.FirstBallIdx); } },
    { u"FirstBallType: ",             [](const S& s) { return Text(s.FirstBallType); } },
    { u"TouchingBallKickType: ",      [](const S& s) { return Text(s.TouchingBallKickType); } },
    { u"EffectiveMaskingBallType: ",  [](const S& s) { return Text(s.EffectiveMaskingBallType); } },
    { u"ShotBallcode: ",              [](const S& s) { return Text(static_cast<uint32_t>(s.ShotBallcode)); } },
    { u"Snooker: ",                   [](const S& s) { return Text(s.Snooker); } },
    { u"FreeBall: ",                  [](const S& s) { return Text(s.FreeBall); } },
    { u"AngledBall: ",                [](const S& s) { return Text(s.AngledBall); } },
};

// These rows run once for each seat. The break counters do not overlap: CountBreak files a break
// under one band, so a 147 raises Num147 and leaves NumCenturies alone. Type goes through the
// protocol's text conversion instead of Text.
const Field<P> kPlayerFields[] = {
    { u"Name: ",                      [](const P& p) { return Text(p.Name); } },
    { u"Type: ",                      [](const P& p) { return snMsg::EPlayerTypeToText(p.Type); } },
    { u"Chalk: ",                     [](const P& p) { return Text(p.Chalk); } },
    { u"Score: ",                     [](const P& p) { return Text(p.Score); } },
    { u"HighestBreak: ",              [](const P& p) { return Text(p.HighestBreak); } },
    { u"NumBreak30_59: ",             [](const P& p) { return Text(p.NumBreak30_59); } },
    { u"NumBreak60_99: ",             [](const P& p) { return Text(p.NumBreak60_99); } },
    { u"NumCenturies: ",              [](const P& p) { return Text(p.NumCenturies); } },
    { u"Num147: ",                    [](const P& p) { return Text(p.Num147); } },
    { u"MissesInARow: ",              [](const P& p) { return Text(p.MissesInARow); } },
};

// Kept apart from kRefereeHead so that the Shot and Players blocks can be written between the two.
// CurrentBreak and PointsOnTable live in the frame record but are labelled like the referee's own
// fields. TableColor widens its three floats to double, the type that %f reads, and fills one line
// with them.
const Field<R> kRefereeTail[] = {
    { u"LocalPlayerNameIdx: ",        [](const R& r) { return Text(r.LocalPlayerNameIdx); } },
    { u"FirstPlayer: ",               [](const R& r) { return Text(r.FirstPlayer); } },
    { u"CurrentBreak: ",              [](const R& r) { return Text(r.frame.CurrentBreak); } },
    { u"PointsOnTable: ",             [](const R& r) { return Text(r.frame.PointsOnTable); } },
    { u"CueBall: ",                   [](const R& r) { return Text(r.CueBall); } },
    { u"ReplayAutoSave: ",            [](const R& r) { return Text(r.ReplayAutoSave); } },
    { u"PlaybackShot: ",              [](const R& r) { return Text(r.PlaybackShot); } },
    { u"PlaybackSpeed: ",             [](const R& r) { return Text(r.PlaybackSpeed); } },
    { u"PlaybackPause: ",             [](const R& r) { return Text(r.PlaybackPause); } },
    { u"PlaybackFreeCam: ",           [](const R& r) { return Text(r.PlaybackFreeCam); } },
    { u"ChatPanelShow: ",             [](const R& r) { return Text(r.ChatPanelShow); } },
    { u"ButtonPanelShow: ",           [](const R& r) { return Text(r.ButtonPanelShow); } },
    { u"JoinPanelShow: ",             [](const R& r) { return Text(r.JoinPanelShow); } },
    { u"GameType: ",                  [](const R& r) { return snMsg::EGameTypeToText(r.GameType); } },
    { u"TableColor: ",                [](const R& r) { return x::FormatString(u"(%f, %f, %f)", double(r.TableColor[0]),
                                                                              double(r.TableColor[1]), double(r.TableColor[2])); } },
    { u"ShotTimeLimit: ",             [](const R& r) { return Text(r.ShotTimeLimit); } },
    { u"CalcShotTime: ",              [](const R& r) { return Text(r.CalcShotTime); } },
    { u"StartShotTime: ",             [](const R& r) { return Text(r.StartShotTime); } },
    { u"NeedToExit: ",                [](const R& r) { return Text(r.NeedToExit); } },
};
// clang-format on

// Label, value and line end each go through the log's string write, so each piece
// takes the log's indentation.
template <class T, size_t N>
void Lines(x::file::Log& log, const T& object, const Field<T> (&fields)[N])
{
    // N is deduced from the array itself, so a row added to a table is printed with no count to
    // update. Rows come out in table order, which fixes the dump's order.
    for (const Field<T>& field : fields) {
        log << field.label;
        log << field.text(object);
        log << u"\n";
    }
}

} // namespace

// Reads the state and changes none of it. The order is head, shot, players, tail, with the shot
// and the players nested inside the referee's block.
void SnookerGameReferee::Dump(x::file::Log& log)
{
    // Each BeginBlock needs its EndBlock, innermost first; the closing text repeats the opening
    // name after two slashes, so the end of a long block can be matched to its start.
    log.BeginBlock(u"SnookerGameReferee");
    Lines(log, *this, kRefereeHead);

    log.BeginBlock(u"SnookerGameReferee::Shot");
    Lines(log, shot, kShotFields);
    log.EndBlock(u"//SnookerGameReferee::Shot");

    log.BeginBlock(u"Players");
    // Walks the whole seat array and does not stop at NumPlayers, so unoccupied seats get a block
    // as well and a seat's place in the dump is its index.
    for (const PlayerInfo& p : players) {
        log.BeginBlock(u"SnookerGameReferee::PlayerInfo");
        Lines(log, p, kPlayerFields);
        log.EndBlock(u"//SnookerGameReferee::PlayerInfo");
    }
    log.EndBlock(u"//Players");

    // The tail belongs to the referee's own block, so the Players block has to be closed before it
    // is written.
    Lines(log, *this, kRefereeTail);
    log.EndBlock(u"//SnookerGameReferee");
}

} // namespace g

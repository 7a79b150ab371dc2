// The referee's whole state as one block of the game's state dump.
#include "game/referee/snooker_game_referee.h"

#include "base/xFormat.h"
#include "game/protocol/enums.h"

namespace g {

namespace {

// Label, value and line end each go through the log's string write, so each piece
// takes the log's indentation.
void Line(x::file::Log& log, const char16_t* label, const std::u16string& value)
{
    log << label;
    log << value;
    log << u"\n";
}

void Line(x::file::Log& log, const char16_t* label, int32_t value) { Line(log, label, x::FormatString(u"%d", value)); }
void Line(x::file::Log& log, const char16_t* label, uint32_t value) { Line(log, label, x::FormatString(u"%u", value)); }
void Line(x::file::Log& log, const char16_t* label, bool value) { Line(log, label, std::u16string(value ? u"1" : u"0")); }
void Line(x::file::Log& log, const char16_t* label, float value) { Line(log, label, x::FormatString(u"%f", value)); }

} // namespace

void SnookerGameReferee::Dump(x::file::Log& log)
{
    log.BeginBlock(u"SnookerGameReferee");
    Line(log, u"FramesA: ", FramesA);
    Line(log, u"FramesB: ", FramesB);
    Line(log, u"FramesBestOf: ", FramesBestOf);
    Line(log, u"Watcher: ", Watcher);
    Line(log, u"Started: ", Started);
    Line(log, u"GameEnd: ", GameEnd);
    Line(log, u"State: ", State);
    Line(log, u"NumPlayers: ", NumPlayers);
    Line(log, u"Local: ", Local);
    Line(log, u"LastShot: ", frame.LastShot);
    Line(log, u"RespottedBlack: ", RespottedBlack);
    Line(log, u"EnableDragBall: ", EnableDragBall);

    log.BeginBlock(u"SnookerGameReferee::Shot");
    Line(log, u"Player: ", shot.Player);
    Line(log, u"BallOnType: ", shot.BallOnType);
    Line(log, u"AnyColor: ", shot.AnyColor);
    Line(log, u"BookedBallType: ", shot.BookedBallType);
    Line(log, u"CueBallIdx: ", shot.CueBallIdx);
    Line(log, u"CueBallType: ", shot.CueBallType);
    Line(log, u"FromSide: ", shot.FromSide);
    Line(log, u"FirstBallIdx: ", shot.FirstBallIdx);
    Line(log, u"FirstBallType: ", shot.FirstBallType);
    Line(log, u"TouchingBallKickType: ", shot.TouchingBallKickType);
    Line(log, u"EffectiveMaskingBallType: ", shot.EffectiveMaskingBallType);
    Line(log, u"ShotBallcode: ", static_cast<uint32_t>(shot.ShotBallcode));
    Line(log, u"Snooker: ", shot.Snooker);
    Line(log, u"FreeBall: ", shot.FreeBall);
    Line(log, u"AngledBall: ", shot.AngledBall);
    log.EndBlock(u"//SnookerGameReferee::Shot");

    log.BeginBlock(u"Players");
    for (const PlayerInfo& p : players) {
        log.BeginBlock(u"SnookerGameReferee::PlayerInfo");
        Line(log, u"Name: ", p.Name);
        Line(log, u"Type: ", snMsg::EPlayerTypeToText(p.Type));
        Line(log, u"Chalk: ", p.Chalk);
        Line(log, u"Score: ", p.Score);
        Line(log, u"HighestBreak: ", p.HighestBreak);
        Line(log, u"NumBreak30_59: ", p.NumBreak30_59);
        Line(log, u"NumBreak60_99: ", p.NumBreak60_99);
        Line(log, u"NumCenturies: ", p.NumCenturies);
        Line(log, u"Num147: ", p.Num147);
        Line(log, u"MissesInARow: ", p.MissesInARow);
        log.EndBlock(u"//SnookerGameReferee::PlayerInfo");
    }
    log.EndBlock(u"//Players");

    Line(log, u"LocalPlayerNameIdx: ", LocalPlayerNameIdx);
    Line(log, u"FirstPlayer: ", FirstPlayer);
    Line(log, u"CurrentBreak: ", frame.CurrentBreak);
    Line(log, u"PointsOnTable: ", frame.PointsOnTable);
    Line(log, u"CueBall: ", CueBall);
    Line(log, u"ReplayAutoSave: ", ReplayAutoSave);
    Line(log, u"PlaybackShot: ", PlaybackShot);
    Line(log, u"PlaybackSpeed: ", PlaybackSpeed);
    Line(log, u"PlaybackPause: ", PlaybackPause);
    Line(log, u"PlaybackFreeCam: ", PlaybackFreeCam);
    Line(log, u"ChatPanelShow: ", ChatPanelShow);
    Line(log, u"ButtonPanelShow: ", ButtonPanelShow);
    Line(log, u"JoinPanelShow: ", JoinPanelShow);
    Line(log, u"GameType: ", snMsg::EGameTypeToText(GameType));
    Line(log, u"TableColor: ",
         x::FormatString(u"(%f, %f, %f)", double(TableColor[0]), double(TableColor[1]), double(TableColor[2])));
    Line(log, u"ShotTimeLimit: ", ShotTimeLimit);
    Line(log, u"CalcShotTime: ", CalcShotTime);
    Line(log, u"StartShotTime: ", StartShotTime);
    Line(log, u"NeedToExit: ", NeedToExit);
    log.EndBlock(u"//SnookerGameReferee");
}

} // namespace g

/*
 * Turns the calls made of the snooker referee into text that a test can compare. An override
 * builds its line from the arguments and gives it to Note; the base class's operation follows only
 * while forward is set. Void operations do this through Pass, while those with a bool result spell
 * it out so that they can return an answer. Any of these virtuals that a base operation calls on
 * itself comes back to the override here and is written down too.
 */
#pragma once
// A referee that writes down every call the game application makes of it, one line a
// call ("AddPlayer 3 ann 0 0"), and does nothing else unless told to pass the calls on.
#include "game/referee/snooker_game_referee.h"
#include "platform/os/pfUtf8.h"

#include <functional>
#include <string>
#include <vector>

namespace test {

class RecordingReferee : public g::SnookerGameReferee {
public:
    // Lines in call order. Nothing here empties the list, and while onCall runs its newest line is
    // not in it yet.
    std::vector<std::string> calls;
    // Also run the real referee's operation after writing it down.
    bool forward = false;
    // Told of each call as it is written down, before anything is passed on: what the
    // caller had done by then.
    std::function<void(const std::string&)> onCall;

    bool SetupGame(int32_t seats, bool local) override
    {
        // Flags are written as 0 or 1, so SetupGame(2, true) gives "SetupGame 2 1".
        Note("SetupGame " + N(seats) + " " + N(local));
        // Without forward the left side is already true, so the base is not run and the caller
        // sees success. With it, the base's own answer is returned, a refusal included.
        return !forward || g::SnookerGameReferee::SetupGame(seats, local);
    }
    bool AddPlayer(int32_t seat, const std::u16string& name, int32_t type, bool isLocal, const std::u16string& text2,
                   const std::u16string& text3) override
    {
        // text2 and text3 are left out of the line, although a forwarded call still receives them.
        Note("AddPlayer " + N(seat) + " " + T(name) + " " + N(type) + " " + N(isLocal));
        return !forward || g::SnookerGameReferee::AddPlayer(seat, name, type, isLocal, text2, text3);
    }
    bool RemovePlayer(const std::u16string& name) override
    {
        Note("RemovePlayer " + T(name));
        return !forward || g::SnookerGameReferee::RemovePlayer(name);
    }
    // The base's operation must be named with its class: a plain ClearPlayers() would call this
    // override again and never end. Capturing by reference is enough, as Pass runs the lambda
    // before it returns.
    void ClearPlayers() override { Pass("ClearPlayers", [&] { g::SnookerGameReferee::ClearPlayers(); }); }
    void OnFrameEnd() override { Pass("OnFrameEnd", [&] { g::SnookerGameReferee::OnFrameEnd(); }); }
    void SetFrames(int32_t a, int32_t b, int32_t bestOf) override
    {
        Pass("SetFrames " + N(a) + " " + N(b) + " " + N(bestOf), [&] { g::SnookerGameReferee::SetFrames(a, b, bestOf); });
    }
    void WaitForOpponent() override { Pass("WaitForOpponent", [&] { g::SnookerGameReferee::WaitForOpponent(); }); }
    bool StartFrame(bool force) override
    {
        // Written before the base decides, so a frame that the base refuses to start still leaves
        // its line.
        Note("StartFrame " + N(force));
        return !forward || g::SnookerGameReferee::StartFrame(force);
    }
    void Reset() override { Pass("Reset", [&] { g::SnookerGameReferee::Reset(); }); }
    void SetDifficulty(int32_t difficulty) override
    {
        Pass("SetDifficulty " + N(difficulty), [&] { g::SnookerGameReferee::SetDifficulty(difficulty); });
    }
    void SetEnableDragBall(bool enable) override
    {
        Pass("SetEnableDragBall " + N(enable), [&] { g::SnookerGameReferee::SetEnableDragBall(enable); });
    }
    void SetCurrentPlayer(int32_t seat) override
    {
        Pass("SetCurrentPlayer " + N(seat), [&] { g::SnookerGameReferee::SetCurrentPlayer(seat); });
    }
    void SetWatchMode() override { Pass("SetWatchMode", [&] { g::SnookerGameReferee::SetWatchMode(); }); }
    void SetShotMode() override { Pass("SetShotMode", [&] { g::SnookerGameReferee::SetShotMode(); }); }
    void SetBallOnType(int32_t value, bool anyColor) override
    {
        Pass("SetBallOnType " + N(value) + " " + N(anyColor),
             [&] { g::SnookerGameReferee::SetBallOnType(value, anyColor); });
    }
    void SetFreeBall(bool on) override { Pass("SetFreeBall " + N(on), [&] { g::SnookerGameReferee::SetFreeBall(on); }); }
    void SetAngledBall(bool on) override
    {
        Pass("SetAngledBall " + N(on), [&] { g::SnookerGameReferee::SetAngledBall(on); });
    }
    void SetPlayShotMode() override { Pass("SetPlayShotMode", [&] { g::SnookerGameReferee::SetPlayShotMode(); }); }
    void SetScores(int32_t s0, int32_t s1, int32_t s2, int32_t s3) override
    {
        // All four scores are written whatever the number of seats, so SetScores(7, 0, 0, 0) gives
        // "SetScores 7 0 0 0".
        Pass("SetScores " + N(s0) + " " + N(s1) + " " + N(s2) + " " + N(s3),
             [&] { g::SnookerGameReferee::SetScores(s0, s1, s2, s3); });
    }
    void SetShotData(const g::SnookerShotData& data) override
    {
        // Only the name is written; a test that cares about the contents of the shot has to look
        // elsewhere.
        Pass("SetShotData", [&] { g::SnookerGameReferee::SetShotData(data); });
    }
    void SetCueData(int32_t ball, float yaw, float pitch) override
    {
        // The angles take the form F gives them: ball 0, yaw 1.5 and pitch 0 give "SetCueData 0
        // 1.500000 0.000000".
        Pass("SetCueData " + N(ball) + " " + F(yaw) + " " + F(pitch),
             [&] { g::SnookerGameReferee::SetCueData(ball, yaw, pitch); });
    }
    void SetBallsPositions(const std::vector<g::FixedVector>& positions) override
    {
        // Writes how many positions came, not where they are: a list of 22 gives
        // "SetBallsPositions 22".
        Pass("SetBallsPositions " + N(static_cast<int32_t>(positions.size())),
             [&] { g::SnookerGameReferee::SetBallsPositions(positions); });
    }
    // Written down only; forward makes no difference to this call.
    void OnTableTap(const std::u16string& name) override { Note("OnTableTap " + T(name)); }
    void SetWhiteBallPos(float x, float y, float z) override
    {
        Pass("SetWhiteBallPos " + F(x) + " " + F(y) + " " + F(z),
             [&] { g::SnookerGameReferee::SetWhiteBallPos(x, y, z); });
    }
    void SetBallPos(int32_t ball, float x, float y, float z) override
    {
        Pass("SetBallPos " + N(ball) + " " + F(x) + " " + F(y) + " " + F(z),
             [&] { g::SnookerGameReferee::SetBallPos(ball, x, y, z); });
    }
    void Rerack() override { Pass("Rerack", [&] { g::SnookerGameReferee::Rerack(); }); }
    // The table screen's frame.
    void Update() override { Pass("Update", [&] { g::SnookerGameReferee::Update(); }); }
    void UpdateCamera() override { Pass("UpdateCamera", [&] { g::SnookerGameReferee::UpdateCamera(); }); }
    void CheckCameraKey() override { Pass("CheckCameraKey", [&] { g::SnookerGameReferee::CheckCameraKey(); }); }
    void DrawOverlay() override { Pass("DrawOverlay", [&] { g::SnookerGameReferee::DrawOverlay(); }); }
    void ShowJoinPanel(bool show) override
    {
        Pass("ShowJoinPanel " + N(show), [&] { g::SnookerGameReferee::ShowJoinPanel(show); });
    }

private:
    // Also takes the bool arguments, which convert to 0 or 1.
    static std::string N(int32_t value) { return std::to_string(value); }
    // std::to_string prints six decimals, so 0.25 becomes "0.250000" and differences smaller than
    // that are lost. Expected lines must be spelled the same way.
    static std::string F(float value) { return std::to_string(value); }
    // Names are not quoted, so one with a space in it looks like two fields of the line.
    static std::string T(const std::u16string& text) { return pf::Utf16ToUtf8(text); }
    // Every line passes through here. The callback comes first, so it sees the state the caller
    // left behind; if it throws, the line is neither kept nor forwarded.
    void Note(std::string line)
    {
        if (onCall)
            onCall(line);
        // The move has to come last, since onCall still needs the text.
        calls.push_back(std::move(line));
    }
    // Shared path of the void operations. The line is noted before the call runs, so calls that
    // the base makes in turn stand after the one that caused them.
    template <class Call>
    void Pass(std::string line, Call call)
    {
        Note(std::move(line));
        if (forward)
            call();
    }
};

} // namespace test

#pragma once
#include "base/xClassBuilder.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"

#include <cstdint>

namespace zo {
class Node;
}

namespace g {

class SnookerSolver;
class SnookerTable;
struct SnookerShotData;

// Chooses where the game camera looks while a shot runs: the first shot of a frame from
// a fixed place, from behind a pocket while a ball is about to drop into it, otherwise
// from a stationary place. It never moves the camera itself; it places three standalone
// nodes and binds them to the program's fly-around camera, which glides toward them.
// Pockets are the middles and corners of the bed: 0 to 2 along the side at negative x
// (the middle, the far end, the baulk end), 3 to 5 along the other side in that order.
class SnookerCameraman : public x::ImplementType<SnookerCameraman> {
public:
    static void DescribeClass(x::StdClass& cls);

    static constexpr int32_t kPocketCount = 6;
    static constexpr const char16_t* kFileName = u"SnookerTable\\Cameraman.xml";

    SnookerCameraman();
    ~SnookerCameraman() override;

    // The settings file's cameraman; null when the file holds none. The reader's
    // exceptions pass to the caller.
    static x::H<SnookerCameraman> Load();

    // The eye, stationary target and ball target nodes, the eye at the first-shot place;
    // then Attach.
    void CreateNodes();
    // Binds the eye node and the stationary target node to the fly-around camera.
    void Attach();
    // A new frame: the next shot is its first again.
    void Reset();
    // A shot was struck: from its direction, predicts which ball the cue ball meets and
    // whether that ball runs into a pocket.
    void OnShot(SnookerTable* table, const SnookerShotData& shot);
    // Once a frame while the shot runs.
    void Update(SnookerTable* table);
    void ShowStationaryView();
    void ShowPocketView(int32_t ball, SnookerTable* table, int32_t pocket);

    // The pocket nearest the point in the x-z plane and its distance; -1 for a table
    // without a solver.
    int32_t FindNearestPocket(SnookerTable* table, const float point[3], float& distance) const;
    // Whether the ball rolls into a pocket soon, and which.
    bool IsBallHeadingToPocket(int32_t ball, SnookerTable* table, int32_t& pocket) const;
    // The first ball, in solver order, that heads into a pocket; -1 for none.
    int32_t FindBallHeadingToPocket(SnookerTable* table, int32_t& pocket) const;

    zo::Node* GetEyeNode() const { return eyeNode_.GetPtr(); }
    zo::Node* GetStationaryTargetNode() const { return stationaryTargetNode_.GetPtr(); }
    zo::Node* GetBallTargetNode() const { return ballTargetNode_.GetPtr(); }
    int32_t GetShotCount() const { return shotCount_; }
    int32_t GetTrackedBall() const { return trackedBall_; }
    int32_t GetCurrentPocket() const { return currentPocket_; }
    bool IsDelayRunning() const { return delayRunning_; }

    x::Vector3_<float> vStationary0{0, 0, 0};
    x::Vector3_<float> vStationary1{0, 0, 0};
    x::Vector3_<float> vStatTarget0{0, 0, 0};
    x::Vector3_<float> vStatTarget1{0, 0, 0};
    x::Vector3_<float> vPocket0{0, 0, 0};
    x::Vector3_<float> vPocket1{0, 0, 0};
    x::Vector3_<float> vPocket2{0, 0, 0};
    x::Vector3_<float> vPocket3{0, 0, 0};
    x::Vector3_<float> vPocket4{0, 0, 0};
    x::Vector3_<float> vPocket5{0, 0, 0};
    x::Vector3_<float> vFirstShoot{0, 0, 0};
    float fPocketRadius = 0.2f;
    float fTimeDelay = 0.5f;
    float fPathTime = 1.0f;

private:
    // The solver of a table the cameraman can follow: one with balls and pockets.
    static SnookerSolver* FollowedSolver(SnookerTable* table);
    const x::Vector3_<float>& PocketEye(int32_t pocket) const;
    bool HasNodes() const { return eyeNode_ && stationaryTargetNode_ && ballTargetNode_; }

    x::H<zo::Node> eyeNode_;
    x::H<zo::Node> stationaryTargetNode_;
    x::H<zo::Node> ballTargetNode_;
    int32_t shotCount_ = 0;
    bool waitingForMotion_ = true;
    int32_t trackedBall_ = -1;
    int32_t currentPocket_ = -1;
    bool delayRunning_ = false;
    float delayRemaining_ = 0;
};

} // namespace g

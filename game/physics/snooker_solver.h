#pragma once
#include "base/xReflection.h"
#include "base/xSmartPtr.h"
#include "game/physics/fixed.h"
#include "game/physics/snooker_observer.h"
#include "engine/scene/sff/zoMoveTrail.h"
#include "engine/spline/zoSpline.h"

#include <cstdint>
#include <vector>

namespace g {

// The physical constants in their storage order, which is also the order in which the
// physics synchronisation carries them.
struct SnookerConstants {
    Fixed halfTableLength = 65536;          // cushion lines at z = ±(this − R)
    Fixed halfTableWidth = 65536;           // cushion lines at x = ±(this − R)
    Fixed ballRadius = 1966;
    Fixed ballMass = 26214;
    Fixed ballBallFriction = 65536;
    Fixed ballTableFriction = 65536;
    Fixed ballCushionFriction = 6000;
    Fixed ballBallRestitution = 58982;
    Fixed ballCushionRestitution = 52429;   // cushions and pocket jaws
    Fixed tableSpeed = 9830400;             // rolling-resistance divisor
    Fixed lossRotation = 524288;            // decay of spin about the vertical axis
    Fixed maxKickAccLow = 21823488;
    Fixed maxKickAccMiddle = 43646976;
    Fixed maxKickAccHigh = 65536000;
    Fixed sideSpinKickCoef = 65536;
    Fixed topSpinKickCoef = 65536;
    Fixed bottomSpinKickCoef = 65536;
    Fixed sideImpulseFromSideSpin = 0;

    static constexpr int kCount = 18;
    static Fixed SnookerConstants::* const kOrder[kCount];
};

// The body of a physics synchronisation as the solver takes it over.
struct PhysSyncPocket {
    FixedVector position;
    Fixed captureRadius;
    Fixed outerRadius;
    x::H<zo::Spline> shapes[3];
    std::vector<FixedVector> leftJaw;
    std::vector<FixedVector> rightJaw;
};

struct PhysSyncData {
    SnookerConstants constants;
    std::vector<float> sideSpinTable;
    Fixed timeTick;
    Fixed inertiaFactor;
    std::vector<PhysSyncPocket> pockets;
};

// The deterministic ball simulation of one table: its balls and pockets, the constants,
// the fixed time step and the saved state of the rounding generator. Every client that
// plays the same shot from the same balls reaches the same ball records bit for bit.
class SnookerSolver : public x::ImplementType<SnookerSolver> {
public:
    // "SnookerSolver": its properties are also the attributes of the table's data file.
    static void DescribeClass(x::StdClass& cls);
    // What in the described constants lies outside the range a table is played with
    // ("TimeTick = 0 is outside 0.0005 to 0.01"); empty when every one is sound.
    std::u16string DescriptionFault() const;

    struct Ball {
        FixedVector previousPosition;   // position at the start of the current tick
        int32_t index = -1;
        FixedMatrix orientation;        // rows are the ball's axes
        FixedVector position;           // y is the height of the centre; negative in a pocket
        FixedVector velocity;
        FixedVector angularVelocity;
        bool moving = false;
        bool pocketedThisShot = false;
        int32_t pocket = -1;            // the capturing pocket's index, -1 on the table
        float fallStart[3] = {};        // where the fall began; [0] is the path parameter later
        float fallTime = 0.0f;
    };

    struct Pocket {
        FixedVector position;
        Fixed captureRadius;
        Fixed outerRadius;
        // The table's outlines of the pocket: 0 and 1 are the jaws, 2 the fall path.
        x::H<zo::Spline> splines[6];
        std::vector<FixedVector> leftJaw;
        std::vector<FixedVector> rightJaw;
        int32_t ballsInside = 0;        // balls at rest in it this shot; they stack
    };

    SnookerSolver();
    ~SnookerSolver() override;

    // Running.
    void ClearShotFlag() { shotInProgress_ = false; }
    // Steps the simulation by the frame's time in whole ticks.
    void Update(float frameTime);
    void Start() { running_ = true; }
    void Stop() { running_ = false; }
    void ClearBalls();
    void ResetMarks() { ClearMarks(); }
    void SetSpeed(float factor) { speedFactor_ = factor; }
    void SetPaused(bool paused) { paused_ = paused; }

    // Pockets.
    int AddPocket(const float position[3], float captureRadius, float outerRadius, const x::H<zo::Spline> splines[6]);
    int GetPocketCount() const { return static_cast<int>(pockets_.size()); }
    void GetPocket(int index, FixedVector& position, Fixed& captureRadius, Fixed& outerRadius,
                   std::vector<FixedVector>& leftJaw, std::vector<FixedVector>& rightJaw,
                   x::H<zo::Spline>& fallPath) const;

    // Balls. AddBall decides the overlap without draws; AddBallWithMatrix rounds its
    // squares with the shared generator.
    int AddBall(const float position[3]);
    int AddBallWithMatrix(const float matrix[4][4]);
    int GetBallCount() const { return static_cast<int>(balls_.size()); }
    void GetBallMatrix(int index, float matrix[4][4]) const;
    void GetBallPosition(int index, float position[3]) const;
    void GetBallPositionFixed(int index, FixedVector& position) const;
    bool PlaceBall(int index, const float position[3], int guardedIndex);
    void GetBallVelocity(int index, float velocity[3]) const;
    void SetBallPosition(int index, const float position[3]);
    void SetBallPositionFixed(int index, const FixedVector& position);
    void SetBallPotted(int index, bool potted);
    void GetBallState(int index, bool& moving, bool& inPocket) const;
    bool IsBallPocketedThisShot(int index) const;
    void ClearMarks();
    bool IsAnyBallMoving() const;
    // Whether a point may hold a ball: inside the cushion lines and not in a pocket's mouth.
    bool IsOnBed(const float point[3]);

    // The cue strike (the only operations besides Update that change the simulation).
    void Strike(Ball& ball, const FixedVector& hitPoint, const FixedVector& direction, Fixed power, uint32_t seed);
    void StrikeAndNotify(int index, const FixedVector& hitPoint, const FixedVector& direction, Fixed power, uint32_t seed);
    // The side-spin curve of the table as its ratio to the straight line, at the sideways
    // offset sigma (1.0 = one radius); 1.0 without a table.
    static Fixed SideSpinFactor(const std::vector<float>& table, Fixed sigma);

    // Settings. The float forms truncate value·65536 toward zero; the table length and
    // width store half of that and read back twice the half.
    void SetTableLength(float v) { constants_.halfTableLength = Half(FloatToFixed(v)); }
    void SetTableWidth(float v) { constants_.halfTableWidth = Half(FloatToFixed(v)); }
    void SetBallRadius(float v);
    void SetBallMass(float v) { constants_.ballMass = FloatToFixed(v); }
    void SetBallBallFrictionConst(float v) { constants_.ballBallFriction = FloatToFixed(v); }
    void SetBallTableFrictionConst(float v) { constants_.ballTableFriction = FloatToFixed(v); }
    void SetBallCushionFrictionConst(float v) { constants_.ballCushionFriction = FloatToFixed(v); }
    void SetBallTableRestitution(float v) { constants_.ballCushionRestitution = FloatToFixed(v); }
    void SetBallBallRestitution(float v) { constants_.ballBallRestitution = FloatToFixed(v); }
    void SetTableSpeedConst(float v) { constants_.tableSpeed = FloatToFixed(v); }
    void SetLossRotationConst(float v) { constants_.lossRotation = FloatToFixed(v); }
    void SetMaxKickAccLow(float v) { constants_.maxKickAccLow = FloatToFixed(v); }
    void SetMaxKickAccMiddle(float v) { constants_.maxKickAccMiddle = FloatToFixed(v); }
    void SetMaxKickAccHigh(float v) { constants_.maxKickAccHigh = FloatToFixed(v); }
    void SetSideSpinKickCoef(float v) { constants_.sideSpinKickCoef = FloatToFixed(v); }
    void SetTopSpinKickCoef(float v) { constants_.topSpinKickCoef = FloatToFixed(v); }
    void SetBottomSpinKickCoef(float v) { constants_.bottomSpinKickCoef = FloatToFixed(v); }
    void SetSideImpulseFromSideSpin(float v) { constants_.sideImpulseFromSideSpin = FloatToFixed(v); }
    void SetSideSpinTable(const std::vector<float>& table) { sideSpinTable_ = table; }
    void SetTimeTick(float v) { timeTick_ = FloatToFixed(v); }

    float GetTableLength() const { return FixedToFloat(constants_.halfTableLength * 2); }
    float GetTableWidth() const { return FixedToFloat(constants_.halfTableWidth * 2); }
    float GetBallRadius() const { return FixedToFloat(constants_.ballRadius); }
    float GetBallMass() const { return FixedToFloat(constants_.ballMass); }
    float GetBallBallFrictionConst() const { return FixedToFloat(constants_.ballBallFriction); }
    float GetBallTableFrictionConst() const { return FixedToFloat(constants_.ballTableFriction); }
    float GetBallCushionFrictionConst() const { return FixedToFloat(constants_.ballCushionFriction); }
    float GetBallBallRestitution() const { return FixedToFloat(constants_.ballBallRestitution); }
    float GetBallTableRestitution() const { return FixedToFloat(constants_.ballCushionRestitution); }
    float GetTableSpeedConst() const { return FixedToFloat(constants_.tableSpeed); }
    float GetLossRotationConst() const { return FixedToFloat(constants_.lossRotation); }
    float GetMaxKickAccLow() const { return FixedToFloat(constants_.maxKickAccLow); }
    float GetMaxKickAccMiddle() const { return FixedToFloat(constants_.maxKickAccMiddle); }
    float GetMaxKickAccHigh() const { return FixedToFloat(constants_.maxKickAccHigh); }
    float GetSideSpinKickCoef() const { return FixedToFloat(constants_.sideSpinKickCoef); }
    float GetTopSpinKickCoef() const { return FixedToFloat(constants_.topSpinKickCoef); }
    float GetBottomSpinKickCoef() const { return FixedToFloat(constants_.bottomSpinKickCoef); }
    float GetSideImpulseFromSideSpin() const { return FixedToFloat(constants_.sideImpulseFromSideSpin); }
    const std::vector<float>& GetSideSpinTable() const { return sideSpinTable_; }
    float GetTimeTick() const { return FixedToFloat(timeTick_); }

    // Saved with the table's settings; the simulation reads none of them.
    bool bLogKick = false;
    float fSideHeight = 0.045f;     // height of the cushion rail, for the cue
    bool ShowCueBallTrail = false;  // debug drawing and the strike's log line

    // Takes over the server's constants, side-spin table, time step and pockets. A block
    // whose time step, radius, mass or inertia factor is not above zero is refused whole
    // (logged); false then.
    bool ApplyPhysSync(const PhysSyncData& data);

    // Observers, told in the order added; not owned.
    void AddObserver(SnookerObserver* observer) { observers_.push_back(observer); }
    void RemoveObserver(SnookerObserver* observer);

    // Aiming queries, in floating point; they never change the simulation.
    bool FindBallOnRay(int& index, float hitPoint[3], const float origin[3], const float direction[3]) const;
    bool FindGhostBall(int& index, float centre[3], int movingIndex, const float direction[3]) const;
    void RailPointOnRay(float point[3], int index, const float direction[3]) const;
    bool IsBelowRailHeight(const float point[3], const float direction[3]) const;
    void PredictObjectBallDirection(const float ghost[3], const float velocity[3], int objectIndex, float direction[3]);
    int CheckShotPath(bool& blocked, bool& jawInTheWay, int a, int b) const;
    bool FindBallOnSegment(int& index, float point[3], int excluded, const float from[3], const float to[3]) const;
    float NearestBallGap(int index) const;
    float BallGap(int a, int b) const;

    // The steps of one tick.
    void MoveBall(Ball& b, Fixed dt);
    void CollideTable(Ball& b, Fixed dt);
    void CollideBalls(Ball& a, Ball& b, Fixed dt, bool preview);
    void CollidePocket(Ball& b, Pocket& p, Fixed dt);
    bool TouchesPocketJaw(const FixedVector& point, const Pocket& p) const;
    void StopSlowBalls();
    void GetSurfaceVelocityAt(const FixedVector& centre, const FixedVector& point, const FixedVector& velocity,
                              const FixedVector& angularVelocity, FixedVector& out) const;
    void GetSurfaceVelocity(const Ball& b, const FixedVector& point, FixedVector& out) const;
    void ApplyClothFriction(Ball& b, Fixed dt);
    void CushionImpact(Ball& b, const FixedVector& contact, const FixedVector& normal, Fixed force, Fixed friction, Fixed dt);
    void BallBallFriction(Ball& a, Ball& b, const FixedVector& contact, Fixed force, Fixed friction, Fixed dt);
    void ApplyForce(const FixedVector& point, const FixedVector& force, const FixedVector& centre, Fixed dt,
                    const FixedVector& velocity, const FixedVector& angularVelocity,
                    FixedVector& newVelocity, FixedVector& newAngularVelocity) const;
    void FallIntoPocket(Ball& b, Fixed dt);

    // The records as they stand, for the table, the tools and the tests; null outside the lists.
    Ball* GetBall(int index);
    const Ball* GetBall(int index) const;
    Pocket* GetPocketRecord(int index);
    const SnookerConstants& GetConstants() const { return constants_; }
    Fixed GetTimeTickFixed() const { return timeTick_; }
    Fixed GetInertiaFactor() const { return inertiaFactor_; }
    Fixed GetTimeAccumulator() const { return timeAccumulator_; }
    uint32_t GetSavedRoundingState() const { return savedRoundingState_; }
    bool IsShotInProgress() const { return shotInProgress_; }
    bool IsRunning() const { return running_; }
    bool IsPaused() const { return paused_; }
    float GetSpeed() const { return speedFactor_; }

private:
    static constexpr Fixed kNoSlide = 65;   // spin and sliding below it count as none
    static Fixed Half(Fixed v) { return Fixed(v.raw / 2); }   // truncating
    bool InRange(int index) const { return index >= 0 && index < GetBallCount(); }
    void DrawDebug(float frameTime);
    void CollidePairs(Fixed dt);
    // True when two centres this far apart (the square of their x-z distance) cannot
    // touch: the same answer as the overlap test's root, without taking it.
    bool CannotTouch(WideFixed squaredDistance)
    {
        if (contact_.radius != constants_.ballRadius)
            FindContactThreshold();
        return contact_.exists && squaredDistance >= contact_.squared;
    }
    void FindContactThreshold();
    // The squared x-z distance of two centres as the overlap test forms it (the squares
    // of the lifted differences are the plain squares), wrapping in 64 bits.
    static WideFixed SquaredDistance(const Ball& a, const Ball& b)
    {
        const int64_t dx = (b.position.x - a.position.x).raw, dz = (b.position.z - a.position.z).raw;
        return WideFixed::Wrap(uint64_t(dz * dz) + uint64_t(dx * dx));
    }

    SnookerConstants constants_;
    std::vector<float> sideSpinTable_;
    Fixed timeTick_ = 66;
    float speedFactor_ = 1.0f;
    bool paused_ = false;
    uint32_t savedRoundingState_ = 0;
    zo::MoveTrail trail_;
    bool running_ = false;
    Fixed timeAccumulator_ = 0;
    std::vector<Pocket> pockets_;
    std::vector<Ball> balls_;
    Fixed inertiaFactor_;           // 2/5·R², kept in step with the radius
    std::vector<SnookerObserver*> observers_;
    bool shotInProgress_ = false;

    // The smallest squared distance whose root exceeds 2R, for the radius it was found for.
    struct ContactThreshold {
        Fixed radius = -1;
        bool exists = false;
        WideFixed squared;
    } contact_;
};

} // namespace g

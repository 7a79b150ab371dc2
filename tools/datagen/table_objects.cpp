#include "tools/datagen/table_objects.h"

#include "base/xMemoryStream.h"
#include "base/xReflection.h"
#include "game/physics/snooker_solver.h"
#include "game/table/ball_positions.h"
#include "game/table/snooker_cameraman.h"
#include "game/table/snooker_sound.h"
#include "game/table/snooker_table.h"
#include "platform/os/pfUtf8.h"
#include "tools/datagen/table/table_description.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace datagen {

namespace {

// Changes of speed (m/s) that play at full volume: a full-power strike, a hard break's
// first contact (both balls' changes), a ball sent hard into a cushion. A pot plays at
// the sound's own volume whatever this holds.
constexpr float kCueBallImpulse = 4.0f;
constexpr float kBallBallImpulse = 5.0f;
constexpr float kBallCushionImpulse = 3.0f;
constexpr float kBallPocketImpulse = 1.0f;

// The shot camera's places. The stationary view (camera 1) looks down the table from high
// behind the baulk end, the whole bed in frame; camera 0 looks across it from the side.
const x::Vector3_<float> kStationaryEye0{table::kHalfWidth + 3.0f, 3.0f, 0.0f};
const x::Vector3_<float> kStationaryTarget0{0.0f, 0.0f, 0.0f};
const x::Vector3_<float> kStationaryEye1{0.0f, 3.0f, -(table::kHalfLength + 2.0f)};
const x::Vector3_<float> kStationaryTarget1{0.0f, 0.0f, -0.3f};
// The first shot is seen as the striker sees the break: from behind the baulk cushion,
// over the D toward the reds (the camera aims at the table's centre).
const x::Vector3_<float> kFirstShotEye{0.0f, 1.9f, -(table::kHalfLength + 1.9f)};
// A pocket's eye stands this far behind the pocket, away from the bed, and this high,
// looking back at the ball that comes: low enough that the pocket stays in view while the
// camera follows a ball from half-way down the table.
constexpr float kPocketEyeBack = 0.7f;
constexpr float kPocketEyeHeight = 0.4f;
// A ball counts as heading into a pocket when its path meets the bed's edge within a
// pocket's mouth (a corner's jaws open about 0.1 along either cushion) and within a
// second and a half; the camera stays on it half a second after it stops heading there.
constexpr float kPocketRadius = 0.12f;
constexpr float kPathTime = 1.5f;
constexpr float kTimeDelay = 0.5f;

// The eye behind and above the pocket, on the line from the bed's centre through it.
x::Vector3_<float> PocketEye(const PocketShape& pocket)
{
    const float sx = pocket.cx > 0 ? 1.0f : -1.0f;
    const float sz = pocket.corner ? (pocket.cz > 0 ? 1.0f : -1.0f) : 0.0f;
    const float along = kPocketEyeBack / std::sqrt(sx * sx + sz * sz);
    return {pocket.cx + sx * along, kPocketEyeHeight, pocket.cz + sz * along};
}

} // namespace

GeneratedFile MakeTableObjectFile()
{
    x::H<g::SnookerTable> object(new g::SnookerTable);
    object->SnookerTableFolderName = u"SnookerTable";
    object->m_CamTargetOffset = {table::kCamTargetX, 0.0f, table::kCamTargetZ};
    object->m_CamTargetSize = table::kCamTargetDistance;
    object->BallShadowMinScale = table::kShadowMinScale;
    object->BallShadowScaleCoef = table::kShadowScaleCoef;
    object->BallShadowOffsetCoef = table::kShadowOffsetCoef;
    object->solver = new g::SnookerSolver;
    SetUpSolver(*object->solver);
    return SavedObjectFile(*object, u"SnookerTable\\table.xml");
}

GeneratedFile MakeDefaultBallPositions()
{
    std::vector<x::Vector3_<float>> spots;
    for (const BallPlace& ball : StartingBalls())
        spots.push_back({ball.x, table::kBallRadius, ball.z});
    x::mStream bytes;
    g::WriteBallPositions(bytes, spots);
    return {u"SnookerTable\\def_ball_pos", std::vector<uint8_t>(bytes.buffer, bytes.buffer + bytes.size)};
}

GeneratedFile MakeSoundParamsFile()
{
    x::H<g::SnkSoundParams> params(new g::SnkSoundParams);
    params->CueBallImpulse = kCueBallImpulse;
    params->BallBallImpulse = kBallBallImpulse;
    params->BallCusionImpulse = kBallCushionImpulse;
    params->BallPocketImpulse = kBallPocketImpulse;
    return SavedObjectFile(*params, u"SnookerTable\\soundParam.xml");
}

GeneratedFile MakeCameramanFile()
{
    x::H<g::SnookerCameraman> cameraman(new g::SnookerCameraman);
    cameraman->vStationary0 = kStationaryEye0;
    cameraman->vStationary1 = kStationaryEye1;
    cameraman->vStatTarget0 = kStationaryTarget0;
    cameraman->vStatTarget1 = kStationaryTarget1;
    // In the cameraman's numbering, which the description's pockets keep.
    const std::vector<PocketShape> pockets = TablePockets();
    x::Vector3_<float>* const eyes[g::SnookerCameraman::kPocketCount] = {
        &cameraman->vPocket0, &cameraman->vPocket1, &cameraman->vPocket2,
        &cameraman->vPocket3, &cameraman->vPocket4, &cameraman->vPocket5};
    if (pockets.size() != std::size(eyes))
        throw std::runtime_error("the table has another count of pockets than the cameraman");
    for (size_t i = 0; i < pockets.size(); ++i)
        *eyes[i] = PocketEye(pockets[i]);
    cameraman->vFirstShoot = kFirstShotEye;
    cameraman->fPocketRadius = kPocketRadius;
    cameraman->fTimeDelay = kTimeDelay;
    cameraman->fPathTime = kPathTime;
    return SavedObjectFile(*cameraman, g::SnookerCameraman::kFileName);
}

} // namespace datagen

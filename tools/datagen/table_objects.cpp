#include "tools/datagen/table_objects.h"

#include "base/xMemoryStream.h"
#include "base/xReflection.h"
#include "game/physics/snooker_solver.h"
#include "game/table/ball_positions.h"
#include "game/table/snooker_sound.h"
#include "game/table/snooker_table.h"
#include "platform/os/pfUtf8.h"
#include "tools/datagen/table_description.h"

#include <stdlib.h>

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

// The object as the object writer saves it, taken back from a folder of this call's own
// so that the file's bytes are exactly what the game's writer gives.
GeneratedFile SavedObject(x::ManipulatedObject& object, const std::u16string& name)
{
    std::string scratch = (std::filesystem::temp_directory_path() / "datagen-XXXXXX").string();
    if (!mkdtemp(scratch.data()))
        throw std::runtime_error("cannot make a scratch folder for " + pf::Utf16ToUtf8(name));
    const std::string path = scratch + "/object.xml";
    GeneratedFile file{name, {}};
    try {
        object.SaveXml(pf::Utf8ToUtf16(path));
        std::ifstream in(path, std::ios::binary);
        file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (...) {
        std::filesystem::remove_all(scratch);
        throw;
    }
    std::filesystem::remove_all(scratch);
    if (file.bytes.empty())
        throw std::runtime_error("the object writer left nothing for " + pf::Utf16ToUtf8(name));
    return file;
}

} // namespace

GeneratedFile MakeTableObjectFile()
{
    x::H<g::SnookerTable> object(new g::SnookerTable);
    object->SnookerTableFolderName = u"SnookerTable";
    object->m_CamTargetOffset = {0.0f, 0.0f, table::kCamTargetZ};
    object->m_CamTargetSize = table::kCamTargetDistance;
    object->BallShadowMinScale = table::kShadowMinScale;
    object->BallShadowScaleCoef = table::kShadowScaleCoef;
    object->BallShadowOffsetCoef = table::kShadowOffsetCoef;
    object->solver = new g::SnookerSolver;
    SetUpSolver(*object->solver);
    return SavedObject(*object, u"SnookerTable\\table.xml");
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
    return SavedObject(*params, u"SnookerTable\\soundParam.xml");
}

} // namespace datagen

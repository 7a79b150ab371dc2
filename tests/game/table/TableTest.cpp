// The table object over the builder's scenes and the real solver, on the recording
// device: its load and its failures, the colour parameters, the selection modes with the
// pointer, the default ball positions and the power text.
#include "engine/render/zoEffectScalarParam.h"
#include "engine/scene/zoArcBallCameraManipulator.h"
#include "game/table/ball_pointer.h"
#include "game/table/snooker_ball.h"
#include "game/table/snooker_cue.h"
#include "tests/game/table/TableLoadFixture.h"
#include "game/table/hud_window.h"
#include "platform/os/pfFiles.h"
#include "ui/2d/zoGlobalData.h"
#include "ui/uiGfxProgress.h"

#include <cstring>

namespace {

using tabletest::V3;

// "SBP", the count, then x, y, z of each ball.
std::vector<uint8_t> BallPositionsBytes(const std::vector<V3>& balls, int32_t count)
{
    std::vector<uint8_t> bytes = {'S', 'B', 'P'};
    auto put = [&](const void* p) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + 4);
    };
    put(&count);
    for (const V3& v : balls) {
        put(&v.x);
        put(&v.y);
        put(&v.z);
    }
    return bytes;
}

std::vector<V3> ShiftedSpots(float dz)
{
    std::vector<V3> spots;
    for (const test::BallSpot& s : test::StartingSpots())
        spots.push_back({s.x, test::kBallRadius, s.z + dz});
    return spots;
}

class TableTest : public tabletest::TableLoadTest {
protected:
    void Remove(const std::string& name) { pf::DeleteFile(folder.Native(name)); }
};

TEST_F(TableTest, ALoadedTableHoldsItsPartsInSceneOrder)
{
    g::BallShadow = {};
    g::SnookerTable& t = LoadedTable({}, u"m_CamTargetOffset=\"(0.000000, 0.300000, 0.100000)\" m_CamTargetSize=\"2.5\" "
                                         u"BallShadowMinScale=\"2\" BallShadowScaleCoef=\"3\" BallShadowOffsetCoef=\"4\"");
    EXPECT_EQ(t.GetSelectionMode(), g::SnookerTable::kNoSelection);
    ASSERT_TRUE(t.solver);
    EXPECT_EQ(t.solver->GetBallCount(), test::kBallCount);
    EXPECT_FLOAT_EQ(t.solver->GetTableLength(), 2 * test::kHalfLength);
    ASSERT_EQ(t.balls.size(), size_t(test::kBallCount));
    const std::vector<int> types = test::StartingTypes();
    for (size_t i = 0; i < t.balls.size(); ++i) {
        EXPECT_EQ(t.balls[i]->GetSolverIndex(), int(i));
        EXPECT_EQ(t.balls[i]->Type, types[i]);
    }
    EXPECT_EQ(t.pockets.size(), 6u);
    EXPECT_EQ(t.solver->GetPocketCount(), 6);
    ASSERT_TRUE(t.cue && t.pointer);
    EXPECT_EQ(t.pointer->state, g::BallPointer::Hidden);
    EXPECT_TRUE(t.solver->IsRunning());
    EXPECT_EQ(t.GetBall(0), t.balls[0].GetPtr());
    EXPECT_EQ(t.GetBall(test::kBallCount), nullptr);
    EXPECT_EQ(t.GetBall(-1), nullptr);
    // The shadows follow the last table loaded.
    EXPECT_EQ(g::BallShadow.minScale, 2.0f);
    EXPECT_EQ(g::BallShadow.scaleCoef, 3.0f);
    EXPECT_EQ(g::BallShadow.offsetCoef, 4.0f);
    // The arc-ball starts at its target, from the reset, inside the table's bounds.
    ASSERT_TRUE(t.arcBall);
    EXPECT_EQ(t.arcBall->GetCentre(), (V3{0.0f, 0.3f, 0.1f}));
    EXPECT_FLOAT_EQ(t.arcBall->GetDistance(), 2.5f);
    t.arcBall->Rotate(0.0f, -1000.0f);
    EXPECT_EQ(t.arcBall->GetPitch(), 0.0f);
    t.arcBall->Rotate(0.0f, 1000.0f);
    EXPECT_EQ(t.arcBall->GetPitch(), 1.5707964f);
    t.arcBall->SetDistance(40.0f);
    t.arcBall->Zoom(0.0f);
    // Far enough for the start view that holds the whole table beside the HUD's panels.
    EXPECT_EQ(t.arcBall->GetDistance(), 7.0f);
    t.arcBall->SetDistance(0.01f);
    t.arcBall->Zoom(0.0f);
    EXPECT_EQ(t.arcBall->GetDistance(), 0.1f);
    // The projection for the mouse is set, and the referee has the table.
    EXPECT_NE(t.projection.m[0][0], x::Matrix4x4::Identity.m[0][0]);
    EXPECT_EQ(referee.table, &t);
}

TEST_F(TableTest, LoadFailuresLeaveTheTableIdle)
{
    struct Case {
        const char* name;
        bool writeScene;
        test::TableSceneOptions options;
        std::u16string text;
    } cases[] = {
        // The reader's own exception passes unchanged; the table's own name the file.
        {"no table scene", false, {}, u"Failed to open file SnookerTable\\scene.sff"},
        {"no cue", true, [] { test::TableSceneOptions o; o.cue = false; return o; }(),
         u"SnookerTable\\scene.sff: Cue not exist"},
        {"no pointer", true, [] { test::TableSceneOptions o; o.pointer = false; return o; }(),
         u"SnookerTable\\scene.sff: Ball pointer not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Remove("SnookerTable/scene.sff");
        if (c.writeScene)
            WriteTableFolder(c.options);
        g::SnookerTable* t = LoadGameTable();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(tabletest::ThrownText([&] { t->Init(); }), c.text);
        EXPECT_EQ(t->GetSelectionMode(), g::SnookerTable::kNotLoaded);
        // An idle update steps no solver: a rolling ball stays where it is.
        t->solver->Start();
        if (t->solver->GetBallCount() > 0) {
            g::SnookerSolver::Ball* ball = t->solver->GetBall(0);
            ball->velocity = {65536, 0, 0};
            ball->moving = true;
            const g::FixedVector before = ball->position;
            zo::FrameTime = 0.1f;
            t->Update();
            EXPECT_EQ(ball->position, before);
        } else {
            t->Update();
        }
    }
}

TEST_F(TableTest, ATableWithoutItsSolverFailsItsLoad)
{
    WriteTableFolder();
    g::SnookerTable* t = LoadGameTable();
    ASSERT_NE(t, nullptr);
    t->solver.Reset();
    EXPECT_EQ(tabletest::ThrownText([&] { t->Init(); }), u"scene\\snookertable.xml: Snooker solver not exist");
    EXPECT_EQ(t->GetSelectionMode(), g::SnookerTable::kNotLoaded);
    t->Update();
}

TEST_F(TableTest, ADescriptionOutsideItsRangesFailsItsLoadNamingTheFile)
{
    WriteTableFolder();
    // Each value set on the solver's element; a later attribute of a name wins.
    struct Case {
        const char16_t* attribute;
        std::u16string text;
    } cases[] = {
        // With no tick or a tick of no 16.16 steps the balls never come to rest.
        {u"TimeTick=\"0\"", u"TimeTick = 0 is outside 0.0005 to 0.01"},
        {u"TimeTick=\"1e-7\"", u"TimeTick = 0 is outside 0.0005 to 0.01"},
        {u"TimeTick=\"0.5\"", u"TimeTick = 0.5 is outside 0.0005 to 0.01"},
        {u"BallRadius=\"5\"", u"BallRadius = 5 is outside 0.005 to 0.1"},
        {u"BallMass=\"-1\"", u"BallMass = -1 is outside 0.01 to 10"},
        {u"TableWidth=\"0.3\" BallRadius=\"0.09\"", u"BallRadius = 0.0899963 does not fit a table 0.299988 wide"},
        {u"BallBallRestitution=\"1.5\"", u"BallBallRestitution = 1.5 is outside 0 to 1"},
        {u"MaxKickAccHigh=\"30000\"", u"MaxKickAccHigh = 30000 is outside 0 to 20000"},
        {u"SideSpinTable=\"0.3 -1\"", u"SideSpinTable[1] = -1 is outside 0 to 10"},
    };
    const std::u16string sound = test::TableObjectXml(u"SnookerTable");
    const size_t solverEnd = sound.find(u"/>");
    ASSERT_NE(solverEnd, std::u16string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.attribute));
        const std::u16string xml = sound.substr(0, solverEnd) + u" " + c.attribute + sound.substr(solverEnd);
        folder.Write("scene/broken.xml", std::string(xml.begin(), xml.end()));
        folder.Write("scene/scene.sff", test::WriteGameScene(u"scene\\broken.xml"));
        gameScene = zo::LoadSceneFile(u"scene\\scene.sff");
        ASSERT_TRUE(gameScene);
        const std::vector<g::SnookerTable*> tables = test::TableObjects<g::SnookerTable>(gameScene->GetRoot());
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tabletest::ThrownText([&] { tables[0]->Init(); }), u"scene\\broken.xml: " + c.text);
        EXPECT_EQ(tables[0]->GetSelectionMode(), g::SnookerTable::kNotLoaded);
    }
}

TEST_F(TableTest, ADescriptionThatDoesNotReadNamesItselfInTheSceneLoad)
{
    WriteTableFolder();
    std::u16string xml = test::TableObjectXml(u"SnookerTable");
    xml.insert(xml.find(u"/>"), u" TimeTick=\"nan\"");
    folder.Write("scene/broken.xml", std::string(xml.begin(), xml.end()));
    folder.Write("scene/scene.sff", test::WriteGameScene(u"scene\\broken.xml"));
    EXPECT_EQ(tabletest::ThrownText([&] { gameScene = zo::LoadSceneFile(u"scene\\scene.sff"); }),
              u"scene\\broken.xml: SnookerSolver TimeTick=\"nan\": syntax error (line=1, column=1): floating point "
              u"number expected");
}

TEST_F(TableTest, ColourParametersComeFromTheTwoEffectsOnlyEachOnce)
{
    // A third mesh whose material uses another effect with a parameter of the same name.
    folder.Write("SnookerTable/other.fx", test::FlatColourEffect("g_tableColor", 1, 0, 0));
    MakeColourMaterials();
    x::H<zo::Material> other = MaterialOf(u"SnookerTable\\other.fx");
    test::TableSceneOptions o;
    o.edit = [&](zo::Scene& scene) {
        x::H<zo::MeshNode> node = test::TableNode<zo::MeshNode>(u"Rail", x::Matrix4x4::Identity);
        x::H<zo::MeshInstance> instance(new zo::MeshInstance);
        instance->SetMeshManager(clothMesh.GetPtr());
        instance->SetMaterial(other.GetPtr());
        node->AddInstance(instance.GetPtr());
        scene.GetRoot()->AddChild(node.GetPtr());
    };
    g::SnookerTable& t = LoadedTable(o);
    std::vector<std::u16string> names;
    for (const x::H<zo::EffectParam>& p : t.GetColorParams()) {
        names.push_back(p->GetName());
        EXPECT_EQ(std::count(t.GetColorParams().begin(), t.GetColorParams().end(), p), 1);
        EXPECT_NE(p->GetEffect()->GetName().find(u"diffuse_"), std::u16string::npos) << test::Narrow(p->GetName());
    }
    // In scene order, the one material of the 22 balls (its parameters once) and the
    // cloth's: each with the effect's colour parameter and the material's record of it.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"g_vBallColor", u"g_vBallColor", u"g_tableColor", u"g_tableColor"}))
        << names.size();

    t.SetColor(0.25f, 0.5f, 0.75f, 1.0f);
    for (const x::H<zo::EffectParam>& p : t.GetColorParams()) {
        // The effect's parameter and the record both hold a colour of four floats.
        auto* c = x::DynamicCast<zo::EffectScalarParam<x::Color4_<float>>>(p.GetPtr());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->value, x::Color4_<float>(0.25f, 0.5f, 0.75f, 1.0f));
    }
}

TEST_F(TableTest, SelectionModesDriveThePointer)
{
    g::SnookerTable& t = LoadedTable();
    g::BallPointer& pointer = *t.pointer;
    // Outside ball selection the index is only kept.
    t.SelectBall(3);
    EXPECT_EQ(t.GetSelectedBall(), 3);
    EXPECT_EQ(pointer.state, g::BallPointer::Hidden);
    t.BeginBallSelection();
    EXPECT_EQ(t.GetSelectionMode(), g::SnookerTable::kBallSelection);
    EXPECT_EQ(pointer.state, g::BallPointer::Shown);
    EXPECT_EQ(pointer.basePosition, BallPosition(3));
    // In ball selection the pointer follows at once.
    t.SelectBall(5);
    EXPECT_EQ(pointer.basePosition, BallPosition(5));
    // An index the table has no ball for changes nothing.
    t.SelectBall(test::kBallCount);
    t.SelectBall(-2);
    EXPECT_EQ(t.GetSelectedBall(), 5);
    t.EndBallSelection();
    EXPECT_EQ(t.GetSelectionMode(), g::SnookerTable::kNoSelection);
    EXPECT_EQ(pointer.state, g::BallPointer::Hidden);
    // Beginning with no ball selected shows nothing.
    t.SelectBall(-1);
    t.BeginBallSelection();
    EXPECT_EQ(t.GetSelectionMode(), g::SnookerTable::kBallSelection);
    EXPECT_EQ(pointer.state, g::BallPointer::Hidden);
}

TEST_F(TableTest, SelectionCallsBeforeTheLoadDoNothing)
{
    WriteTableFolder();
    g::SnookerTable* t = LoadGameTable();
    ASSERT_NE(t, nullptr);
    t->BeginBallSelection();
    EXPECT_EQ(t->GetSelectionMode(), g::SnookerTable::kNotLoaded);
    t->EndBallSelection();
    EXPECT_EQ(t->GetSelectionMode(), g::SnookerTable::kNotLoaded);
    t->Update();
    t->PreRender();
    t->DrawPowerText();
}

TEST_F(TableTest, DefaultBallPositionsMoveTheSpotsOrNone)
{
    const std::vector<V3> shifted = ShiftedSpots(0.05f);
    std::vector<uint8_t> good = BallPositionsBytes(shifted, test::kBallCount);
    std::vector<uint8_t> cut(good.begin(), good.end() - 6);   // ends inside the last ball
    std::vector<uint8_t> huge = good;
    const float far = 40000.0f;
    std::memcpy(&huge[7 + 12 * 5], &far, 4);
    std::vector<uint8_t> notANumber = good;
    const uint32_t nan = 0x7FC00000;
    std::memcpy(&notANumber[7 + 12 * 20 + 8], &nan, 4);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;   // empty: none
        std::u16string logged;       // empty: a quiet load
    } cases[] = {
        {"the table's own spots", good, u""},
        {"no file", {}, u"^1Failed to load default ball positions: Failed to open file SnookerTable\\def_ball_pos"},
        {"another magic", [&] { auto b = good; b[2] = 'Q'; return b; }(),
         u"^1Failed to load default ball positions: Invalid format code"},
        {"one ball fewer", BallPositionsBytes(std::vector<V3>(shifted.begin(), shifted.end() - 1), test::kBallCount - 1),
         u"^1Failed to load default ball positions: Invalid balls count"},
        {"cut short", cut, u"^1Failed to load default ball positions: fStreamException: endOfFile"},
        {"beyond 16.16", huge, u"^1Failed to load default ball positions: Invalid ball position"},
        {"not a number", notANumber, u"^1Failed to load default ball positions: Invalid ball position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Remove("SnookerTable/def_ball_pos");
        if (!c.file.empty())
            folder.Write("SnookerTable/def_ball_pos", c.file);
        program->lines.clear();
        g::SnookerTable& t = LoadedTable();
        const std::vector<std::u16string> failures = program->Holding(u"default ball positions");
        if (c.logged.empty()) {
            EXPECT_TRUE(failures.empty());
            for (size_t i = 0; i < t.balls.size(); ++i)
                EXPECT_EQ(t.balls[i]->spot, shifted[i]) << i;
        } else {
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0], c.logged + u"\n");
            // Nothing is applied from a file that fails: the spots are the scene's.
            const std::vector<test::BallSpot> scene = test::StartingSpots();
            for (size_t i = 0; i < t.balls.size(); ++i)
                EXPECT_EQ(t.balls[i]->spot, (V3{scene[i].x, t.solver->GetBallRadius(), scene[i].z})) << i;
        }
        EXPECT_EQ(t.GetSelectionMode(), g::SnookerTable::kNoSelection) << "the load goes on";
    }
}

// A font that keeps what it is asked to draw.
class RecordingFont : public zo::Font {
public:
    struct Drawn {
        float x, y;
        std::u16string text;
        float scale;
        x::Color4_<float> colour;
    };
    void DrawText(float x, float y, const char16_t* text, float scale) override
    {
        drawn.push_back({x, y, text, scale, GetTextColor()});
    }
    std::vector<Drawn> drawn;
};

TEST_F(TableTest, ThePowerTextStandsBesideTheAimedBall)
{
    g::SnookerTable& t = LoadedTable();
    x::H<RecordingFont> font(new RecordingFont);
    font->SetTextColor({0.1f, 0.2f, 0.3f, 0.4f});
    zo::g_GlobalData->consoleFont = font.GetPtr();
    t.DrawPowerText();
    EXPECT_TRUE(font->drawn.empty()) << "no aim, no text";

    // The cue takes its power from the HUD's slider when it starts aiming.
    x::H<ui::Window> hud(new ui::Window);
    x::H<ui::GfxProgress> power(new ui::GfxProgress);
    power->id = g::SnookerCue::kPowerSlider;
    power->value = 0.57f;
    hud->AddChild(power.GetPtr());
    g::SetHudWindow(hud.GetPtr());
    CursorAt(BallPosition(2));   // the mouse over the ball leaves the slider's power
    t.cue->SelectBall(2);
    g::SetHudWindow(nullptr);
    ASSERT_EQ(t.cue->GetState(), g::SnookerCue::Aiming);
    t.DrawPowerText();
    ASSERT_EQ(font->drawn.size(), 1u);
    float sx = 0, sy = 0, depth = 0, rw = 0;
    ASSERT_TRUE(t.WorldToScreen(BallPosition(2), sx, sy, depth, rw));
    const RecordingFont::Drawn& d = font->drawn[0];
    EXPECT_EQ(d.text, u"57%");
    EXPECT_FLOAT_EQ(d.x, sx + 5);
    EXPECT_FLOAT_EQ(d.y, sy + 5);
    EXPECT_EQ(d.scale, 0.5f);
    EXPECT_EQ(d.colour, x::Color4_<float>(1, 1, 1, 1));
    EXPECT_EQ(font->GetTextColor(), x::Color4_<float>(0.1f, 0.2f, 0.3f, 0.4f)) << "the font's colour comes back";
    zo::g_GlobalData->consoleFont = nullptr;
}

} // namespace

/*
 * Runs the engine's console commands by typing them into a real console and compares the lines
 * they print, the files they write and the requests they leave in the environment. The fixture
 * installs the command bodies, builds the console over the test program and opens it; Output then
 * returns what one typed line printed. Tests that touch files first make the program's temporary
 * home the working folder, because the commands take relative names. The plain tests need no
 * console: they check the command table, the rounding, the file name rule and the normal map
 * calculation directly.
 */
#include "ConsoleFixture.h"
#include "tests/engine/frame/FrameTestSupport.h"

#include "base/xReflection.h"
#include "base/xStr.h"
#include "engine/console/zoEngineCommands.h"
#include "platform/fx/pfImageFile.h"
#include "platform/fx/pfNormalMap.h"
#include "script/console/zoCommands.h"
#include "script/console/zoRound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

namespace {

using test::ConsoleFixture;

std::string Narrow(const std::u16string& text) { return x::ToNarrow(text); }

// The test's temporary folder as the working folder, for the commands' relative names.
class ScopedWorkingFolder {
public:
    // The working folder belongs to the whole process, so the old one is kept here and the
    // destructor goes back to it even when an ASSERT leaves the test early.
    explicit ScopedWorkingFolder(const std::string& folder)
    {
        char buffer[4096];
        old_ = getcwd(buffer, sizeof buffer) ? buffer : ".";
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    ~ScopedWorkingFolder() { EXPECT_EQ(chdir(old_.c_str()), 0); }

private:
    std::string old_;
};

class Commands : public ConsoleFixture {
protected:
    void SetUp() override
    {
        zo::InstallEngineCommands();
        ConsoleFixture::SetUp();
        // The devices are copied, given the test program as their frame and set back as a whole,
        // so the ones the base fixture chose stay in place. This has to follow the base SetUp.
        zo::ConsoleDevices devices = env->GetDevices();
        devices.frame = program.Get();
        env->SetDevices(devices);
        Open();
    }
    // The lines the typed text printed, after its echo.
};

TEST(CommandTable, ThirtySixSignaturesInTheirOrder)
{
    // Compared by index and character for character, so the order and the odd spaces, as in
    // "SplitNodes( string, int)", are part of what is checked. A new command needs its line at the
    // same place here.
    const char16_t* const expected[] = {
        u"void Quit();", u"void ShowLog();", u"void Dir(string);", u"void ReloadRes();",
        u"void Bind(string, string, string);", u"void BindList();", u"void UnbindAll();", u"void Clear();",
        u"void Save(string);", u"void Load(string);", u"void MakeScreenshot();", u"void PrintResStat();",
        u"void Optimize(string);", u"void scene:BuildPVSBySpline(string,string,real,real,int);",
        u"void scene:BuildPVSByListNode(string,string,real,int);", u"void scene:BindExtendedEffects();",
        u"void scene:SelectNodesByPattern(string);", u"void gfx:UpdateCurves();",
        u"void misc:PrintHierarchy(string);", u"void misc:DumpClassInterfaces();", u"void scene:Save();",
        u"void camera:SetParams(real, real);", u"void gfx:LogRenderCalls();",
        u"void camera:Bind(string, string);", u"void camera:Unbind();", u"void camera:SetPlaybackSpeed(real);",
        u"void camera:SetTimePhase(real);", u"void gfx:ShowStencil();", u"void gfx:PrintMemoryStatus();",
        u"void gfx:HeightToNormalMap(string, string, real);", u"void input:WriteKeyNames(string);",
        u"void scene:OptimizeStaticNodes();", u"void scene:BuildKDTrees(string);",
        u"void scene:SplitNodes( string, int);", u"void scene:SplitNodesByPattern( string, int);",
        u"void scene:ChangeNodeVisibilityByPattern(string, bool);",
    };
    static_assert(std::size(expected) == zo::kCommandCount);
    for (int32_t i = 0; i < zo::kCommandCount; ++i)
        EXPECT_EQ(Narrow(zo::GetCommandSignature(i)), Narrow(expected[i])) << i;
    // The index one past the end gives null rather than a read outside the table, and a body for a
    // signature the table does not hold is refused.
    EXPECT_EQ(zo::GetCommandSignature(zo::kCommandCount), nullptr);
    EXPECT_FALSE(zo::SetCommandBody(u"void Nothing();", [](x::script::Stack&) {}));
}

TEST(CommandTable, RoundToIntHalvesAwayFromZero)
{
    // 2.5 tells this rounding from the half-to-even kind, which would give 2. Values beyond
    // int32_t stop at its limits and NaN becomes 0; a bare cast of either would be undefined.
    const std::pair<double, int32_t> cases[] = {
        {2.5, 3}, {-2.5, -3}, {2.4, 2}, {-2.4, -2}, {0.0, 0}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}, {NAN, 0}};
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(zo::RoundToInt(value), rounded) << value;
}

TEST(CommandTable, SafeFileNames)
{
    // Both slashes separate folders. Rooted names, drive letters, the empty name and the listed
    // names with ".." as a whole component are refused, while "a..b.txt" passes because its dots
    // are only part of a name.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"game.cfg", true},        {u"cfg\\mine.cfg", true}, {u"a..b.txt", true},  {u"/etc/passwd", false},
        {u"\\share\\x", false},     {u"C:\\x.cfg", false},    {u"../x.cfg", false}, {u"a\\..\\..\\x", false},
        {u"", false},               {u"..", false},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(zo::IsSafeFileName(name), safe) << Narrow(name);
}

TEST_F(Commands, ABindingThatSetsASecretIsListedWithTheValueStarred)
{
    // Never pressed, so no variable holds the value: the listing alone would show it.
    Enter(u"Bind(\"F1\", \"pressed\", \"net:password = \\\"tiger\\\";\");");
    EXPECT_EQ(Output(u"BindList();"), (std::vector<std::u16string>{u"when F1 pressed: \"net:password = \"********\";\""}));
    // The log is read after both commands have run, so it covers the echo of the Bind line as well
    // as the listing.
    const std::string log = frametest::ReadLog(program->runLog);
    EXPECT_EQ(log.find("tiger"), std::string::npos) << log;
}

TEST_F(Commands, PrintOutputs)
{
    struct Case {
        const char16_t* typed;
        std::vector<std::u16string> lines;
    };
    // The rows share one console and run in order: the second leaves a binding that the third
    // removes. The scene and camera rows count on no scene or camera being current, and the texts
    // must match exactly, with their "^1" marks.
    const Case cases[] = {
        {u"BindList();", {}},
        {u"Bind(\"F6\", \"pressed\", \"misc:freeFly = !misc:freeFly;\"); BindList();",
         {u"when F6 pressed: \"misc:freeFly = !misc:freeFly;\""}},
        {u"UnbindAll(); BindList();", {}},
        {u"MakeScreenshot();", {}},
        {u"Dir(\"nothing-matches-*.xyz\");", {u"Directory of nothing-matches-*.xyz", u"0 File(s)", u"0 Dir(s)"}},
        {u"camera:SetParams(0.75, 1.0);", {u"Couldn't set camera params. No camera"}},
        {u"camera:Bind(\"a\", \"b\");", {u"Couldn't bind camera. No fly around camera"}},
        {u"camera:Unbind();", {u"Couldn't unbind camera. No fly around camera"}},
        {u"camera:SetPlaybackSpeed(2.0);", {u"Couldn't change speed. No fly around camera"}},
        {u"camera:SetTimePhase(2.0);", {u"Couldn't change phase. No fly around camera"}},
        {u"scene:Save();", {u"^1Couldn't save scene.No scene"}},
        {u"scene:OptimizeStaticNodes();", {u"Couldn't optimize. No scene"}},
        {u"scene:BuildKDTrees(\"*\");", {u"^1Couldn't buid KDTrees.No scene"}},
        {u"scene:SplitNodes(\"Mesh\", 100);", {u"^1Couldn't split nodes.No scene"}},
        {u"scene:SplitNodesByPattern(\"*\", 100);", {u"^1Couldn't split nodes.No scene"}},
        {u"scene:ChangeNodeVisibilityByPattern(\"*\", false);", {u"^1Couldn't change visibility. No scene"}},
        {u"scene:BuildPVSByListNode(\"*\", \"list\", 1.0, 3);", {u"Couldn't buid PVS.No scene"}},
        {u"scene:BuildPVSBySpline(\"*\", \"spline\", 1.0, 2.0, 3);", {u"Couldn't buid PVS.No scene"}},
        {u"scene:BindExtendedEffects();", {u"^1Couldn't execute operation .No scene"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Output(c.typed), c.lines) << Narrow(c.typed);
    // Typed with Enter, not Output: the command wipes its own echo too, and Output expects at
    // least that line.
    Enter(u"Clear();");
    EXPECT_TRUE(console->GetLines().empty());
    // The requests last until the next Apply.
    Enter(u"gfx:ShowStencil(); gfx:LogRenderCalls();");
    EXPECT_TRUE(env->IsShowStencilRequested());
    EXPECT_TRUE(env->IsLogRenderCallsRequested());
}

TEST_F(Commands, DumpClassInterfacesCountsEveryClass)
{
    const std::vector<std::u16string> lines = Output(u"misc:DumpClassInterfaces();");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], u"Dumping interfaces...");
    // The count comes from the registry at run time, so a newly registered class does not break
    // the test.
    const size_t classes = x::ClassRegistry::Instance().GetClasses().size();
    EXPECT_GT(classes, 0u);
    EXPECT_EQ(Narrow(lines[1]), "^2Succeeded. ^7" + std::to_string(classes) + " classes dumped");
}

TEST_F(Commands, NineMemoryLines)
{
    const std::vector<std::u16string> lines = Output(u"gfx:PrintMemoryStatus();");
    const char* const starts[] = {"Video Memory Total: ", "Video Memory Free:  ", "Memory Load: ",
                                  "Physical memory total: ", "Physical memory free: ", "Paging file total: ",
                                  "Paging file free: ", "Virtual memory total: ", "Virtual memory free: "};
    ASSERT_EQ(lines.size(), std::size(starts)) << (lines.empty() ? "" : Narrow(lines[0]));
    // The amounts depend on the machine, so only the labels are compared. A search backwards from
    // position 0 can match nowhere but at the start.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(Narrow(lines[i]).rfind(starts[i], 0), 0u) << Narrow(lines[i]);
    EXPECT_EQ(Narrow(lines[0]).substr(Narrow(lines[0]).size() - 3), " MB");
    EXPECT_EQ(lines[2].back(), u'%');
}

TEST_F(Commands, WriteKeyNamesReplacesAnOldFileAndRefusesNamesOutside)
{
    ScopedWorkingFolder folder(program.Home().Native());
    // The old file is meant to be longer than the new text. If the command wrote over it without
    // cutting it, a tail of x would stay behind and the search for 'x' below would find it.
    program.Home().Write("keys.txt", std::string(20000, 'x'));
    EXPECT_EQ(Output(u"input:WriteKeyNames(\"keys.txt\");"), std::vector<std::u16string>{});
    const std::vector<uint8_t> bytes = program.Home().Read("keys.txt");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text, x::ToNarrow(Kb().ListKeyNames() + Ms().ListKeyNames()));
    EXPECT_NE(text.find("KeyF6 = \"F6\"\n"), std::string::npos);
    EXPECT_EQ(text.find('x'), std::string::npos);

    // Each of these names is rooted or climbs out of the folder, and each command must answer with
    // one error line.
    for (const char16_t* typed : {u"input:WriteKeyNames(\"/tmp/keys.txt\");", u"input:WriteKeyNames(\"../keys.txt\");",
                                  u"Save(\"../game.cfg\");", u"Save(\"/tmp/game.cfg\");",
                                  u"Load(\"../game.cfg\");", u"Load(\"/etc/passwd\");",
                                  u"gfx:HeightToNormalMap(\"h.bmp\", \"../n.bmp\", 1.0);"}) {
        const std::vector<std::u16string> lines = Output(typed);
        ASSERT_EQ(lines.size(), 1u) << Narrow(typed);
        EXPECT_EQ(Narrow(lines[0]).rfind("Error: ", 0), 0u) << Narrow(lines[0]);
    }
}

TEST_F(Commands, AFileThatLoadsItselfStopsAFewLevelsDown)
{
    ScopedWorkingFolder folder(program.Home().Native());
    // The file loads itself before it adds 1, so the additions happen on the way back out. The 8
    // read at the end means that eight levels got past their Load; the refused one printed the
    // single error and did not stop the levels around it.
    program.Home().Write("self.cfg", std::string("Load(\"self.cfg\"); maxFPS = maxFPS + 1.0;"));
    Enter(u"maxFPS = 0;");
    EXPECT_EQ(Output(u"Load(\"self.cfg\");"),
              (std::vector<std::u16string>{u"^1Error loading \"self.cfg\"",
                                           u"    too many nested loads: a file that loads itself?"}));
    EXPECT_EQ(Output(u"maxFPS;").at(0), u"8.000000");
}

TEST(NormalMap, RampLeansAgainstItsSlope)
{
    pf::image::Plane ramp(3, 2);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            ramp.At(x, y)[0] = 0.5f * static_cast<float>(x);
    const pf::image::Plane flat = pf::image::ComputeNormalMap(ramp, 0);
    const pf::image::Plane normals = pf::image::ComputeNormalMap(ramp, 2);
    // With a strength of 0 the slope does not count: the normal is (0, 0, 1), and storing each
    // part as n * 0.5 + 0.5 gives 0.5 for x and 1 for z.
    EXPECT_FLOAT_EQ(flat.At(1, 0)[0], 0.5f);
    EXPECT_FLOAT_EQ(flat.At(1, 0)[2], 1.0f);
    // Centre: the slope 0.5 a texel times 2 leans the normal to (-1, 0, 1) / sqrt 2.
    const float lean = 1 / std::sqrt(2.0f);
    // With lean about 0.707, red comes to about 0.146 and blue to about 0.854.
    EXPECT_NEAR(normals.At(1, 1)[0], -lean * 0.5f + 0.5f, 1e-5);
    EXPECT_NEAR(normals.At(1, 1)[1], 0.5f, 1e-5);
    EXPECT_NEAR(normals.At(1, 1)[2], lean * 0.5f + 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(normals.At(1, 1)[3], 1.0f);
    // Edges see half the difference.
    EXPECT_GT(normals.At(0, 0)[0], normals.At(1, 0)[0]);
}

TEST_F(Commands, HeightToNormalMapWritesABmp)
{
    ScopedWorkingFolder folder(program.Home().Native());
    pf::image::Plane ramp(4, 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            ramp.At(x, y)[0] = static_cast<float>(x) / 3;
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(pf::image::WriteImage(ramp, pf::D3DXIFF_PNG, false, file, error)) << error;
    program.Home().Write("height.png", file);

    EXPECT_EQ(Output(u"gfx:HeightToNormalMap(\"height.png\", \"normal.bmp\", 1.0);"), std::vector<std::u16string>{});
    const std::vector<uint8_t> bmp = program.Home().Read("normal.bmp");
    pf::image::SourceImage image;
    ASSERT_TRUE(pf::image::ReadImage(bmp.data(), bmp.size(), image, error)) << error;
    // The format is read from the written bytes, so a PNG saved under a .bmp name would fail.
    EXPECT_EQ(image.info.ImageFileFormat, pf::D3DXIFF_BMP);
    const pf::image::Plane normals = image.Level(0, 0);
    ASSERT_EQ(normals.width, 4u);
    // Red rises by 1/3 a texel, which leans x to about -0.316 and stores it as about 0.342.
    EXPECT_LT(normals.At(1, 1)[0], 0.45f);   // leaning away from the rising red
    // The tolerance is wide because a byte cannot hold 0.5: the nearest values are 127/255 and
    // 128/255.
    EXPECT_NEAR(normals.At(1, 1)[1], 0.5f, 0.01f);

    const std::vector<std::u16string> missing = Output(u"gfx:HeightToNormalMap(\"none.png\", \"n.bmp\", 1.0);");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(Narrow(missing[0]).rfind("Error: ", 0), 0u);
}

} // namespace

// The video options dialog's working without a window: its lists, the selection cascade,
// the two 16-bit depths, the language list, and how OK, Cancel and Exit end it.
#include "engine/devices/zoVideoOptions.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "platform/os/pfFiles.h"
#include "script/console/zoLangInfo.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <filesystem>

namespace {

using namespace pf;

// Keeps the dialog and a temporary folder as members, so a test can look at the controls after a
// run and add language folders step by step. The dialog holds its state between runs, which is why
// tests that run it again make a new one first.
class VideoOptions : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // The modes go in before MakeGfx, which needs them to build its device lists. They are
        // uneven on purpose: 800 x 600 has two rates at 32 bits and one at 16, and the 15-bit
        // format has just 640 x 480, so each change of depth or resolution forces a different
        // fallback.
        script->adapters[0].modes = {
            {640, 480, 60, D3DFMT_X8R8G8B8},  {800, 600, 60, D3DFMT_X8R8G8B8},  {800, 600, 85, D3DFMT_X8R8G8B8},
            {1024, 768, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_R5G6B5},    {1024, 768, 60, D3DFMT_R5G6B5},
            {640, 480, 60, D3DFMT_X1R5G5B5},
        };
        MakeGfx();
    }
    void TearDown() override
    {
        // The pack manager is a global that Languages fills, so it is emptied here lest it reach
        // the next test.
        x::g_PackManager.Reset();
        DeviceFixture::TearDown();
    }
    // A language list with these folders.
    x::H<zo::LangInfo> Languages(const std::vector<std::string>& names)
    {
        // The folders stay in folder_ for the whole test, so a second call adds to the first:
        // "english" and then "russian" gives a list of two.
        for (const std::string& name : names)
            folder_.MakeFolder("language/" + name);
        const std::filesystem::path before = std::filesystem::current_path();
        // The path given to Load is relative, so the temporary folder is current while the list
        // loads. The old folder is put back because it belongs to the whole process.
        pf::SetCurrentFolder(folder_.Native());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        x::H<zo::LangInfo> languages = new zo::LangInfo;
        languages->Load(u"language\\");
        pf::SetCurrentFolder(before.string());
        return languages;
    }
    // Runs the dialog through the steps; the dialog is kept for a look afterwards.
    int32_t Run(std::vector<DialogStep> steps, zo::LangInfo* languages = nullptr)
    {
        // A step holds a control, whether an entry is chosen in it, and that entry's text; false
        // with no text presses a button. When the steps run out without a button, the result is
        // IDCANCEL.
        zo::VideoOptionsProcedure procedure(*zo::GetGfx(), languages, u"Test");
        ScriptedDialogs dialogs(std::move(steps));
        return dialogs.Run(dialog, procedure, nullptr);
    }
    std::vector<std::string> Texts(int32_t id) const
    {
        std::vector<std::string> out;
        for (const DialogEntry& entry : dialog.Find(id)->entries)
            out.push_back(test::Narrow(entry.text));
        return out;
    }
    std::string Selected(int32_t id) const
    {
        const DialogControl* control = dialog.Find(id);
        // A negative selection means that nothing is selected and gives an empty text instead of
        // an index.
        return control->selection < 0 ? "" : test::Narrow(control->entries[size_t(control->selection)].text);
    }
    // The current device, where a confirmed mode ends up. No step here picks from the device list,
    // so it remains the one the dialog started with.
    zo::DeviceInfo& Hal() const { return *zo::GetGfx()->GetCurrentAdapter()->GetCurrentDevice(); }

    pf::Dialog dialog = zo::MakeVideoOptionsDialog();
    test::TempFolder folder_;
};

TEST_F(VideoOptions, TheListsStartAtTheCurrentChoicesWithTheEnglishCaptions)
{
    EXPECT_EQ(Run({}), IDCANCEL);
    EXPECT_EQ(dialog.GetCaption(), u"Test options");
    const std::pair<int32_t, const char*> captions[] = {
        {zo::kVideoLanguageLabel, "Language"},       {zo::kVideoRenderingDeviceLabel, "Rendering device"},
        {zo::kVideoAdapterLabel, "Adapter"},         {zo::kVideoDeviceLabel, "Device"},
        {zo::kVideoRenderingModeLabel, "Rendering mode"}, {zo::kVideoColorDepthLabel, "Color Depth"},
        {zo::kVideoResolutionLabel, "Resolution"},   {zo::kVideoRefreshRateLabel, "Refresh Rate"},
        {zo::kVideoOk, "OK"}, {zo::kVideoCancel, "Cancel"}, {zo::kVideoExit, "Exit"},
    };
    for (const auto& [id, text] : captions)
        EXPECT_EQ(test::Narrow(dialog.GetText(id)), text) << id;
    // No list of languages is passed, so these are the built-in English names.
    EXPECT_EQ(Texts(zo::kVideoDeviceList), (std::vector<std::string>{"HAL", "SW"}));
    EXPECT_EQ(Selected(zo::kVideoDeviceList), "HAL");
    // The two 16-bit depths are told apart by their colour bits.
    EXPECT_EQ(Texts(zo::kVideoColorDepthList), (std::vector<std::string>{"16 (15) bits", "16 (16) bits", "32 bits"}));
    EXPECT_EQ(Selected(zo::kVideoColorDepthList), "32 bits");
    // Each list depends on the one above it: these are the sizes that exist at 32 bits, and the
    // rates below are those of 800 x 600 at that depth.
    EXPECT_EQ(Texts(zo::kVideoResolutionList), (std::vector<std::string>{"640 x 480", "800 x 600", "1024 x 768"}));
    EXPECT_EQ(Selected(zo::kVideoResolutionList), "800 x 600");
    EXPECT_EQ(Texts(zo::kVideoRefreshRateList), (std::vector<std::string>{"60", "85"}));
    EXPECT_EQ(Selected(zo::kVideoRefreshRateList), "85");
    EXPECT_FALSE(dialog.IsEnabled(zo::kVideoLanguageList)) << "no language list";
}

TEST_F(VideoOptions, ButtonsAndChoicesEndTheDialogAsTheyShould)
{
    struct Case {
        const char* name;
        std::vector<DialogStep> steps;
        // IDOK means that something really differs from the start. In the second case 640 x 480
        // has only 60 Hz, so going back to 800 x 600 must also bring back 85 for the result to be
        // IDCANCEL.
        int32_t result;
        const char* mode;   // the current mode afterwards
    } cases[] = {
        {"OK unchanged is Cancel", {{IDOK, false, {}}}, IDCANCEL, "800 x 600 x 24 x 85"},
        {"a choice back to the start is no change",
         {{zo::kVideoResolutionList, true, u"640 x 480"}, {zo::kVideoResolutionList, true, u"800 x 600"},
          {IDOK, false, {}}},
         IDCANCEL, "800 x 600 x 24 x 85"},
        {"another resolution", {{zo::kVideoResolutionList, true, u"1024 x 768"}, {IDOK, false, {}}}, IDOK,
         "1024 x 768 x 24 x 60"},
        {"another rate", {{zo::kVideoRefreshRateList, true, u"60"}, {IDOK, false, {}}}, IDOK, "800 x 600 x 24 x 60"},
        {"a choice then Cancel", {{zo::kVideoResolutionList, true, u"640 x 480"}, {IDCANCEL, false, {}}}, IDCANCEL,
         "800 x 600 x 24 x 85"},
        {"Exit", {{zo::kVideoExit, false, {}}}, zo::kVideoExit, "800 x 600 x 24 x 85"},
        {"32 to 16 bits keeps the resolution", {{zo::kVideoColorDepthList, true, u"16 (16) bits"}, {IDOK, false, {}}},
         IDOK, "800 x 600 x 16 x 60"},
        {"a depth without the resolution takes its first",
         {{zo::kVideoColorDepthList, true, u"16 (15) bits"}, {IDOK, false, {}}}, IDOK, "640 x 480 x 15 x 60"},
        {"an entry that is not there cancels", {{zo::kVideoResolutionList, true, u"1 x 1"}, {IDOK, false, {}}},
         IDCANCEL, "800 x 600 x 24 x 85"},
    };
    // The modes read width, height, colour bits and rate, so the entry "32 bits" appears as 24
    // here. Where the old rate doesn't exist the mode takes one that does: 1024 x 768 has just 60,
    // so 85 becomes 60.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An IDOK case changes the current mode, which would be the next case's starting point, so
        // the device lists are made anew.
        MakeGfx();
        dialog = zo::MakeVideoOptionsDialog();
        EXPECT_EQ(Run(c.steps), c.result);
        // Read from the device rather than the dialog, which shows that a cancelled choice was
        // never applied.
        EXPECT_EQ(test::Narrow(Hal().GetCurrentMode().ToText()), c.mode);
    }
}

TEST_F(VideoOptions, TheLanguageListServesOnlyForTwoLanguagesOrMore)
{
    x::H<zo::LangInfo> one = Languages({"english"});
    Run({}, one.GetPtr());
    EXPECT_FALSE(dialog.IsEnabled(zo::kVideoLanguageList));
    // The single language is still listed; the control is merely disabled.
    EXPECT_EQ(Texts(zo::kVideoLanguageList), (std::vector<std::string>{"english"}));

    x::H<zo::LangInfo> two = Languages({"russian"});
    dialog = zo::MakeVideoOptionsDialog();
    // No mode is touched, so the IDOK comes from the language alone.
    EXPECT_EQ(Run({{zo::kVideoLanguageList, true, u"russian"}, {IDOK, false, {}}}, two.GetPtr()), IDOK);
    EXPECT_TRUE(dialog.IsEnabled(zo::kVideoLanguageList));
    EXPECT_EQ(test::Narrow(two->GetName(two->GetCurrent())), "russian");
}

TEST_F(VideoOptions, TheCaptionsAndEntriesComeFromTheLanguagesTextTable)
{
    // Three stages of translation: "deutsch" gets a full table, "plain" none, and "zulu" a table
    // with a single key.
    x::H<zo::LangInfo> languages = Languages({"deutsch", "plain", "zulu"});
    // The hex escapes are the UTF-8 bytes of the umlauts. An escape takes in all hex digits that
    // follow, which works here because "t" and "s" are not hex digits.
    folder_.Write("language/deutsch/strings.xml",
                  "<strings><VideoOptionsDialog Options=\"Optionen\" Language=\"Sprache\" "
                  "RenderingDevice=\"Grafikkarte\" Adapter=\"Adapter\" Device=\"Ger\xC3\xA4t\" "
                  "RenderingMode=\"Darstellung\" ColorDepth=\"Farbtiefe\" Resolution=\"Aufl\xC3\xB6sung\" "
                  "RefreshRate=\"Bildfrequenz\" OK=\"Gut\" Cancel=\"Abbrechen\" Exit=\"Ende\" "
                  "deutsch=\"Deutsch\" plain=\"Schlicht\" zulu=\"isiZulu\" HardwareAcceleration=\"Hardware\" "
                  "SoftwareRendering=\"Software\"/></strings>");
    folder_.Write("language/zulu/strings.xml", "<strings><VideoOptionsDialog Options=\"Izinketho\"/></strings>");
    const std::filesystem::path before = std::filesystem::current_path();
    // Stays in force through all three runs, since the list was loaded by a relative path.
    pf::SetCurrentFolder(folder_.Native());
    environment->SetLangInfo(languages);

    // The indexes follow the order of the folders: deutsch 0, plain 1, zulu 2.
    ASSERT_TRUE(languages->SetCurrent(0));
    Run({}, languages.GetPtr());
    EXPECT_EQ(test::Narrow(dialog.GetCaption()), "Test Optionen");
    // The adapter label is left out, as its German text equals the English one and would prove
    // nothing.
    const std::pair<int32_t, const char*> captions[] = {
        {zo::kVideoLanguageLabel, "Sprache"},     {zo::kVideoRenderingDeviceLabel, "Grafikkarte"},
        {zo::kVideoDeviceLabel, "Ger\xC3\xA4t"},   {zo::kVideoRenderingModeLabel, "Darstellung"},
        {zo::kVideoColorDepthLabel, "Farbtiefe"}, {zo::kVideoResolutionLabel, "Aufl\xC3\xB6sung"},
        {zo::kVideoRefreshRateLabel, "Bildfrequenz"}, {zo::kVideoOk, "Gut"},
        {zo::kVideoCancel, "Abbrechen"},          {zo::kVideoExit, "Ende"},
    };
    for (const auto& [id, text] : captions)
        EXPECT_EQ(test::Narrow(dialog.Find(id)->text), text) << id;
    EXPECT_EQ(Texts(zo::kVideoDeviceList), (std::vector<std::string>{"Hardware", "Software"}));
    // A language's shown name is looked up under its folder name, so deutsch becomes "Deutsch".
    // Without a table the folder name itself is shown, as the second run expects.
    EXPECT_EQ(Texts(zo::kVideoLanguageList), (std::vector<std::string>{"Deutsch", "Schlicht", "isiZulu"}));
    // A language without a table of its own shows the English texts.
    ASSERT_TRUE(languages->SetCurrent(1));
    dialog = zo::MakeVideoOptionsDialog();
    Run({}, languages.GetPtr());
    EXPECT_EQ(test::Narrow(dialog.GetCaption()), "Test options");
    EXPECT_EQ(test::Narrow(dialog.Find(zo::kVideoLanguageLabel)->text), "Language");
    EXPECT_EQ(Texts(zo::kVideoLanguageList), (std::vector<std::string>{"deutsch", "plain", "zulu"}));
    EXPECT_EQ(Texts(zo::kVideoDeviceList), (std::vector<std::string>{"HAL", "SW"}));

    // A table that lacks a key still gives a dialog: that text in English, the key logged.
    ASSERT_TRUE(languages->SetCurrent(2));
    dialog = zo::MakeVideoOptionsDialog();
    {
        // Captures the log around this run alone, so the message found below can't come from an
        // earlier one.
        test::LogCapture log;
        Run({}, languages.GetPtr());
        EXPECT_EQ(test::Narrow(dialog.Find(zo::kVideoLanguageLabel)->text), "Language");
        EXPECT_NE(log.Text().find("Can't find string with name = VideoOptionsDialog.Language"), std::string::npos)
            << log.Text();
    }

    // The environment and the current folder are both shared, so both are put back before the test
    // ends.
    environment->SetLangInfo(nullptr);
    pf::SetCurrentFolder(before.string());
}

TEST_F(VideoOptions, TheShippedEnglishTableHoldsEveryKeyOfTheDialog)
{
#ifdef VK_CLIENT_DATA_DIR
    const std::filesystem::path before = std::filesystem::current_path();
    // Reads the client's own data instead of the temporary folder, and needs a build that defines
    // its path.
    pf::SetCurrentFolder(VK_CLIENT_DATA_DIR);
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    x::H<zo::LangInfo> languages = new zo::LangInfo;
    languages->Load(u"language\\");
    environment->SetLangInfo(languages);
    EXPECT_NO_THROW(Run({}, languages.GetPtr()));
    EXPECT_EQ(test::Narrow(dialog.GetCaption()), "Test options");
    EXPECT_EQ(test::Narrow(dialog.Find(zo::kVideoColorDepthLabel)->text), "Color Depth");
    // The capital letter tells that the name came from the table and not from a folder name.
    EXPECT_EQ(Texts(zo::kVideoLanguageList), (std::vector<std::string>{"English"}));
    EXPECT_EQ(Texts(zo::kVideoDeviceList), (std::vector<std::string>{"Hardware acceleration", "Software rendering"}));
    environment->SetLangInfo(nullptr);
    pf::SetCurrentFolder(before.string());
#else
    // Reported as skipped, so a build without the data doesn't look like a pass.
    GTEST_SKIP() << "no client data";
#endif
}

TEST_F(VideoOptions, ExitFromTheShownDialogAsksTheProgramToQuit)
{
    OpenWindow(true);
    ScriptedDialogs exits({{zo::kVideoExit, false, {}}});
    // The pointer is to a local object, so it is taken away again before the test ends.
    SetDialogs(&exits);
    zo::GetGfx()->ShowVideoOptionsDialog();
    SetDialogs(nullptr);
    EXPECT_TRUE(program->quitting);

    // Cleared by hand, because the first part left it set and the second must show that it stays
    // false.
    program->quitting = false;
    zo::GetGfx()->ShowVideoOptionsDialog();   // no dialogs: nothing shown, nothing asked
    EXPECT_FALSE(program->quitting);
}

} // namespace

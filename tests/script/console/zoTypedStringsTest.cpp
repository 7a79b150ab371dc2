/*
 * Sets and reads the language and graphics variables by the names the engine objects offer:
 * adapters, devices, display modes and language folders. A console line goes through the
 * environment to the recording devices of the fixture or to a language list, and the text read
 * back comes from what is selected there. An unknown name prints a message, marks the
 * configuration as failed and leaves the selection alone. The last test covers the list of display
 * sizes that feeds gfx:mode.
 */
#include "ConsoleFixture.h"
#include "script/console/zoDisplayModes.h"
#include "script/console/zoTypedStrings.h"

#include <gtest/gtest.h>

namespace {

using test::Narrow;

class ConsoleTypedStrings : public test::ConsoleFixture {
protected:
    void SetUp() override
    {
        // Appends an adapter after those of the fixture. It has no HAL or REF device, and its type
        // 7 is there to read back as "Unknown".
        ConsoleFixture::SetUp();
        devices.graphics.adapters.push_back({u"Second Adapter", {zo::kDeviceSW, 7}, {{1280, 1024, 32, 85}}});
    }
    // What a line prints (the program log, as no console is shown) and its error.
    std::string Say(const std::u16string& line)
    {
        // The line has to run before the log is taken, because the log then holds what the line
        // printed.
        const std::u16string error = Run(line);
        return Narrow(TakeLog() + error);
    }
};

TEST_F(ConsoleTypedStrings, GraphicsNamesSelectOrFailTheSettings)
{
    // The rows share one environment and depend on their order. A failed row reads back the value
    // of the row before it, and the last two devices exist on the second adapter. A mode may be
    // given by size alone: "1024 x 768" reads back with its depth and rate as "1024 x 768 x 16 x
    // 60".
    struct Case {
        const char16_t* line;
        const char* printed;
        bool failed;
        const char16_t* variable;
        const char16_t* reads;
    } cases[] = {
        {u"gfx:device = \"REF\";", "", false, u"gfx:device", u"REF"},
        {u"gfx:device = \"HAL\";", "", false, u"gfx:device", u"HAL"},
        {u"gfx:device = \"hal\";", "'hal': unknown device", true, u"gfx:device", u"HAL"},
        {u"gfx:mode = \"1024 x 768\";", "", false, u"gfx:mode", u"1024 x 768 x 16 x 60"},
        {u"gfx:mode = \"800x600x32x75\";", "", false, u"gfx:mode", u"800 x 600 x 32 x 75"},
        {u"gfx:mode = \"320 x 200\";", "'320 x 200': unknown display mode", true, u"gfx:mode", u"800 x 600 x 32 x 75"},
        {u"gfx:adapter = \"Second Adapter\";", "", false, u"gfx:adapter", u"Second Adapter"},
        {u"gfx:device = \"Unknown\";", "", false, u"gfx:device", u"Unknown"},   // type 7 has no name of its own
        {u"gfx:device = \"SW\";", "", false, u"gfx:device", u"SW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.line));
        // A failed row leaves this mark set, so it is cleared for the next one.
        env->SetConfigFailed(false);
        x::script::Var* value = env->FindValue(c.variable);
        // Drops older changes; afterwards the flag must be set exactly when the line succeeded.
        value->TestAndClearChanged();
        EXPECT_EQ(Say(c.line), c.printed);
        EXPECT_EQ(env->IsConfigFailed(), c.failed);
        EXPECT_EQ(value->TestAndClearChanged(), !c.failed);
        EXPECT_EQ(Narrow(Value(c.variable)), "\"" + Narrow(c.reads) + "\"");
    }
}

TEST_F(ConsoleTypedStrings, UnknownAdapterPutsTheGraphicsQualityBack)
{
    // Moves the settings away from the values expected below, so that putting them back can be
    // seen.
    ASSERT_EQ(Say(u"gfx:texFilter = \"point\"; gfx:maxAnisotropy = 4; gfx:vSync = true; gfx:glow = \"off\";"
                  u"gfx:gamma = 3;"),
              "");
    EXPECT_EQ(Say(u"gfx:adapter = \"Gone Adapter\";"), "'Gone Adapter': unknown adapter");
    EXPECT_TRUE(env->IsConfigFailed());
    EXPECT_EQ(env->Text(u"gfx:texFilter"), u"anisotropic");
    EXPECT_EQ(env->Int(u"gfx:maxAnisotropy"), 128);
    EXPECT_EQ(env->Bool(u"gfx:vSync"), false);
    EXPECT_EQ(env->Text(u"gfx:glow"), u"high");
    EXPECT_EQ(Narrow(Value(u"gfx:gamma")), "3.000000");   // not a quality setting
    // The adapter in use stays the first one, since the unknown name selected nothing.
    EXPECT_EQ(env->Text(u"gfx:adapter"), u"Recording Adapter");
}

TEST_F(ConsoleTypedStrings, WithoutTheEngineObjectsNothingChanges)
{
    // Takes the engine objects away from the environment; no language list was set either.
    env->SetDevices({});
    struct Case {
        const char16_t* name;
        const char* message;
    } cases[] = {
        {u"language", "failed to get language name"},
        {u"gfx:adapter", "failed to get adapter name"},
        {u"gfx:device", "failed to get device name"},
        {u"gfx:mode", "failed to get display mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        // Setting is silent and does not count as a failed configuration. The message appears when
        // the value is read, followed by an empty string.
        env->FindVar<x::script::StringVar>(c.name)->Set(u"anything");
        EXPECT_EQ(Narrow(TakeLog()), "");
        EXPECT_FALSE(env->IsConfigFailed());
        EXPECT_EQ(Narrow(Value(c.name)), std::string(c.message) + " | \"\"");
    }
}

TEST_F(ConsoleTypedStrings, LanguageIsChosenFromTheListUntilLocked)
{
    folder.MakeFolder("language/polski");
    folder.MakeFolder("language/english");
    folder.MakeFolder("language/Deutsch");
    folder.Write("language/notes.txt", std::string("x"));
    x::H<zo::LangInfo> languages = new zo::LangInfo;
    languages->Load(folder.Path(u"language/"));
    // The variable reads from this list, so it must be set first. Nothing has been chosen yet,
    // hence the first name, "Deutsch", is current.
    env->SetLangInfo(languages);

    ASSERT_EQ(languages->GetCount(), 3);
    EXPECT_EQ(Narrow(languages->GetName(0)), "Deutsch");   // by character code, capitals first
    EXPECT_EQ(Narrow(languages->GetName(3)), "Unknown");
    EXPECT_EQ(Narrow(Value(u"language")), "\"Deutsch\"");

    EXPECT_EQ(Say(u"language = \"polski\";"), "");
    EXPECT_EQ(Narrow(languages->GetLanguageFolder()), Narrow(folder.Path(u"language/")) + "polski\\");
    EXPECT_EQ(Say(u"language = \"klingon\";"), "'klingon': unknown language");
    EXPECT_TRUE(env->IsConfigFailed());
    EXPECT_EQ(Narrow(Value(u"language")), "\"polski\"");

    // "english" is in the list, so the refusal below comes from the lock and not from the name.
    languages->Lock();
    EXPECT_EQ(Say(u"language = \"english\";"), "can't change language");
    EXPECT_EQ(Narrow(Value(u"language")), "\"polski\"");
}

TEST_F(ConsoleTypedStrings, DisplayModesOfferEachSizeOnce)
{
    // Sizes keep the order of their first mode, and that mode gives the full text: 800 x 600 is
    // offered as 16 x 60 although 32 x 85 follows. 320 x 240 and 1024 x 400 are not offered.
    devices.graphics.adapters[0].modes = {
        {320, 240, 16, 60}, {800, 600, 16, 60}, {640, 480, 32, 60}, {800, 600, 32, 85}, {1024, 400, 32, 60},
        {1024, 768, 32, 75}, {1024, 768, 32, 60},
    };
    // The current mode is matched by size: its rate is 60, while the entry for 1024 x 768 stands
    // for 75.
    devices.graphics.mode = {1024, 768, 32, 60};
    zo::DisplayModes modes(&devices.graphics);
    std::vector<std::u16string> values;
    for (const auto& entry : modes.GetEntries())
        values.push_back(entry.text);
    EXPECT_EQ(values, (std::vector<std::u16string>{u"800 x 600", u"640 x 480", u"1024 x 768"}));
    EXPECT_EQ(modes.GetFullTexts(),
              (std::vector<std::u16string>{u"800 x 600 x 16 x 60", u"640 x 480 x 32 x 60", u"1024 x 768 x 32 x 75"}));
    EXPECT_EQ(modes.Get(), u"1024 x 768");

    modes.SetIndex(0);
    // Passes on the full text of the entry and not the short one, so the depth and rate are fixed
    // as well.
    modes.ApplySelected();
    EXPECT_EQ(env->Text(u"gfx:mode"), u"800 x 600 x 16 x 60");

    // Without a graphics object the list is empty, and applying it must leave gfx:mode as it was.
    zo::DisplayModes none(nullptr);
    EXPECT_TRUE(none.GetEntries().empty());
    none.ApplySelected();   // nothing to apply
    EXPECT_EQ(env->Text(u"gfx:mode"), u"800 x 600 x 16 x 60");
}

} // namespace

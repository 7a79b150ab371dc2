/*
 * Checks how a key counts presses and releases, holds, repeats and double-clicks, and how bound
 * scripts use up that state. Events queued on the hub become counts and down states in Frame();
 * RunKeyBindings() then runs the scripts, which change maxFPS, and Count() shows the result. The
 * readers' bool argument says whether the read consumes what it finds, so the order of reads
 * within a frame matters. Each device also has an any key that sums its keys, and consuming on one
 * side changes the other.
 */
#include "InputFixture.h"
#include "platform/input/pfKeyCodes.h"
#include "platform/os/pfUtf8.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Keys = test::InputFixture;
constexpr int32_t kA = 30;
// Two codes, 53 and 181, share the name "Slash", which the name tests below rely on.
constexpr int32_t kSlash = 53;
constexpr int32_t kDivide = 181;

TEST_F(Keys, PressAndReleaseInOneFrame)
{
    // Both events fall between two reads, so the key is already up when its state is read; the
    // press is known only from the buffered events.
    Tap(kA);
    EXPECT_EQ(K(kA).GetPressed(), 1);
    EXPECT_EQ(K(kA).GetReleased(), 1);
    EXPECT_FALSE(K(kA).IsDown(false));
    EXPECT_TRUE(K(kA).WasPressed(false));
    EXPECT_TRUE(K(kA).WasReleased(false));
    EXPECT_EQ(Kb().GetAnyKey().GetPressed(), 1);
    Frame();
    EXPECT_FALSE(K(kA).WasPressed(false)) << "counts live one frame";
}

TEST_F(Keys, DoubleClickWithinHalfASecond)
{
    // The gap is the time between the two clicks: 0.49 s still counts, 0.6 s no longer does.
    struct Case {
        double gap;
        bool doubleClick;
    } cases[] = {{0.3, true}, {0.49, true}, {0.6, false}, {2.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        Hub().MouseButton(0, true);
        Hub().MouseButton(0, false);
        Frame();
        EXPECT_FALSE(Ms().GetKey(0).IsDoubleClick(false));
        clock.AdvanceSeconds(c.gap);
        Hub().MouseButton(0, true);
        Hub().MouseButton(0, false);
        // Adds no time of its own, so the gap stays exactly the case's; at 0.49 little more would
        // pass the limit.
        Frame(0);
        EXPECT_EQ(Ms().GetKey(0).IsDoubleClick(false), c.doubleClick);
        EXPECT_EQ(Ms().GetAnyKey().IsDoubleClick(true), c.doubleClick);
        EXPECT_FALSE(Ms().GetAnyKey().IsDoubleClick(false)) << "consumed";
        // A long pause keeps the next case's first click from pairing with this one's last.
        clock.AdvanceSeconds(5);
    }
}

TEST_F(Keys, HeldKeyRepeatsAfterHalfASecond)
{
    // A key held for 0.6 s, read each tenth of a second.
    Hub().Key(kA, true);
    // The press itself reports at 0.0, then nothing up to and including 0.5; from 0.55 on, each
    // read reports a repeat. The last column is for WasPressed, which never repeats.
    struct Step {
        double at;
        bool pressedOrRepeated;
        bool pressed;
    } frames[] = {{0.0, true, true}, {0.1, false, false}, {0.3, false, false}, {0.5, false, false},
                  {0.55, true, false}, {0.6, true, false}};
    double now = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(f.at);
        // Frame takes the time passed since the previous one, so the absolute times are turned
        // into steps, such as 0.2 from 0.3 to 0.5.
        Frame(f.at - now);
        now = f.at;
        EXPECT_EQ(K(kA).WasPressedOrRepeated(true), f.pressedOrRepeated);
    }
    // Let go and read once, so that the second pass starts a new hold with its own delay.
    Hub().Key(kA, false);
    Frame();

    Hub().Key(kA, true);
    now = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(f.at);
        Frame(f.at - now);
        now = f.at;
        EXPECT_EQ(K(kA).WasPressed(true), f.pressed);
    }
}

TEST_F(Keys, ConsumingAKeyTakesItFromTheAnyKey)
{
    ASSERT_EQ(Kb().GetAnyKey().GetScript(zo::kKeyPressed).GetText(), u"");
    Kb().GetAnyKey().GetScript(zo::kKeyPressed).SetScript(u"maxFPS = maxFPS + 1.0;");
    Tap(kA);
    EXPECT_EQ(Kb().GetAnyKey().GetPressed(), 1);
    // Taking the key's press takes it from the any key too, 1 - 1 = 0, so the script bound to the
    // any key has nothing left to run on.
    EXPECT_TRUE(K(kA).WasPressed(true));
    EXPECT_EQ(Kb().GetAnyKey().GetPressed(), 0);
    zo::RunKeyBindings();
    EXPECT_EQ(Count(), 0) << "the press was spent before the bindings ran";

    Tap(kA);
    zo::RunKeyBindings();
    EXPECT_EQ(Count(), 1);

    // Consuming the any key's held state clears every key of the device.
    Hub().Key(kA, true);
    Hub().Key(kSlash, true);
    Frame();
    EXPECT_EQ(Kb().GetAnyKey().GetDownCount(), 2);
    EXPECT_TRUE(Kb().GetAnyKey().IsDown(true));
    EXPECT_FALSE(K(kA).IsDown(false));
    EXPECT_FALSE(K(kSlash).IsDown(false));
    // The presses of the keys go together with their held state.
    EXPECT_FALSE(K(kSlash).WasPressed(false));

    // The any key's press consumed takes one press from every key; a key's count taken
    // afterwards does not wrap the any key below zero.
    Hub().Key(kA, false);
    Hub().Key(kSlash, false);
    Tap(kA);
    EXPECT_TRUE(Kb().GetAnyKey().WasPressed(true));
    EXPECT_FALSE(K(kA).WasPressed(false));
    for (int i = 0; i < 2; ++i) {
        Hub().Key(kA, true);
        Hub().Key(kA, false);
    }
    Frame();
    EXPECT_EQ(Kb().GetAnyKey().TakePressCount(false), 2);
    // Leaves the any key at 1 while A still has 2. Taking A's two presses must stop at 0 instead
    // of going to -1.
    Kb().GetAnyKey().SubtractPressed(1);
    EXPECT_EQ(K(kA).TakePressCount(true), 2);
    EXPECT_EQ(Kb().GetAnyKey().GetPressed(), 0);
}

TEST_F(Keys, BoundScriptsRunByCondition)
{
    // The press and release scripts run once per event, so two taps give two runs, while the hold
    // scripts depend on the down state and run at most once a frame.
    struct Case {
        const char16_t* condition;
        int32_t presses;   // taps within the frame
        bool held;         // held at the state read
        int expectedRuns;
        bool downAfter;    // IsDown read after the bindings
    } cases[] = {
        {u"pressed", 2, false, 2, false},
        {u"pressed", 0, true, 1, true},        // presses only: the hold stays for later readers
        {u"unpressed", 3, false, 3, false},
        {u"holding", 0, true, 1, false},       // the hold script spends the key
        {u"holding", 0, false, 0, false},
        {u"non holding", 0, false, 1, false},
        {u"non holding", 0, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.condition));
        // Earlier bindings are dropped and the counter is reset, so Count() holds this case's runs
        // alone.
        ASSERT_EQ(Run(u"UnbindAll(); maxFPS = 0; Bind(\"A\", \"" + std::u16string(c.condition) +
                      u"\", \"maxFPS = maxFPS + 1.0;\");"),
                  u"");
        for (int i = 0; i < c.presses; ++i) {
            Hub().Key(kA, true);
            Hub().Key(kA, false);
        }
        if (c.held)
            Hub().Key(kA, true);
        Frame();
        zo::RunKeyBindings();
        EXPECT_EQ(Count(), c.expectedRuns);
        EXPECT_EQ(K(kA).IsDown(false), c.downAfter);
        if (c.held && std::u16string(c.condition) == u"holding") {
            // A hold script spends the press as well as the held state, so a later reader does not
            // see the key as newly pressed.
            EXPECT_FALSE(K(kA).WasPressed(false));
        }
        // The release gets its own frame, so the next case starts with the key up and no counts
        // left.
        Hub().Key(kA, false);
        Frame();
    }
}

TEST_F(Keys, BinderFindsNamesCaseSensitively)
{
    // Where two codes share a name the higher one is found: "Slash" gives 181, not 53. A null
    // device means the name is unknown, and the code is then not compared.
    struct Case {
        const char16_t* name;
        zo::KeyDevice* device;
        int32_t code;
    } cases[] = {
        {u"Slash", &Kb(), kDivide}, {u"Esc", &Kb(), 1}, {u"esc", nullptr, 0}, {u"Mouse1", &Ms(), 0},
        {u"Mouse8", &Ms(), 7}, {u"mouse1", nullptr, 0}, {u"", &Kb(), 255}, {u"NumEnter", &Kb(), 156},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.name));
        const auto [device, code] = zo::GetKeyBinder()->Find(c.name);
        EXPECT_EQ(device, c.device);
        if (c.device) {
            EXPECT_EQ(code, c.code);
        }
    }

    // Through the console, as "game.cfg" binds.
    ASSERT_EQ(Run(u"Bind(\"Slash\", \"pressed\", \"maxFPS = 3;\"); Bind(\"esc\", \"pressed\", \"maxFPS = 4;\");"
                  u"Bind(\"Esc\", \"sometimes\", \"maxFPS = 5;\");"),
              u"");
    EXPECT_EQ(K(kDivide).GetScript(zo::kKeyPressed).GetText(), u"maxFPS = 3;");
    EXPECT_EQ(K(kSlash).GetScript(zo::kKeyPressed).GetText(), u"");
    // The wrong name "esc" and the unknown condition "sometimes" must leave key 1 without a script
    // under every condition, although the calls raise no error.
    for (int32_t c = 0; c < zo::kKeyConditionCount; ++c)
        EXPECT_EQ(K(1).GetScript(static_cast<zo::KeyCondition>(c)).GetText(), u"");
    Tap(kDivide);
    zo::RunKeyBindings();
    EXPECT_EQ(Count(), 3);

    // A device that is gone binds nothing.
    zo::KeyBinder binder;
    {
        // The binder does not keep a device alive: once this handle goes at the end of the block,
        // Find must return null instead of a dangling pointer.
        x::H<zo::Keyboard> other = new zo::Keyboard;
        binder.AddDevice(*other);
        EXPECT_EQ(binder.Find(u"F1").first, other.GetPtr());
    }
    EXPECT_EQ(binder.Find(u"F1").first, nullptr);
    // Binding a name that no longer resolves must do nothing.
    binder.Bind(u"F1", 0, u"maxFPS = 9;");
}

TEST_F(Keys, ListKeyNames)
{
    const std::u16string keyboard = Kb().ListKeyNames();
    // One line for each listed key, so the line breaks count the keys.
    EXPECT_EQ(std::count(keyboard.begin(), keyboard.end(), u'\n'), 106);
    EXPECT_EQ(keyboard.substr(0, 15), u"KeyEsc = \"Esc\"\n");
    // Both keys named "Slash" are listed, although the binder finds just one of them. Each search
    // starts one past the last hit, so no hit is counted twice.
    size_t slashes = 0;
    for (size_t at = keyboard.find(u"KeySlash = \"Slash\"\n"); at != std::u16string::npos;
         at = keyboard.find(u"KeySlash = \"Slash\"\n", at + 1))
        ++slashes;
    EXPECT_EQ(slashes, 2u);
    const std::u16string mouse = Ms().ListKeyNames();
    EXPECT_EQ(std::count(mouse.begin(), mouse.end(), u'\n'), 8);
    EXPECT_EQ(mouse.substr(0, 21), u"KeyMouse1 = \"Mouse1\"\n");
}

} // namespace

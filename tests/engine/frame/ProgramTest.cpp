/*
 * Drives a whole program without a real window: start-up words, logs and folders, the message pump
 * and its frame limits, error boxes and the single-instance lock. A scripted subclass records what
 * reaches it and runs hooks from the test, while a fake queue and scripted message boxes take the
 * place of the system's. Command-line words and the registry store must be set before the program
 * is made, and the queue before it is pumped. Message boxes are installed for the whole process,
 * so each test that sets them clears them again.
 */
#include "engine/frame/zoMessageBoxes.h"
#include "engine/frame/zoProgram.h"
#include "engine/frame/zoSystemRequirements.h"
#include "platform/os/pfFiles.h"
#include "platform/os/pfRegistry.h"
#include "platform/os/pfSingleInstance.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TestProgram.h"
#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <stdexcept>

namespace {

using frametest::FakeQueue;
using frametest::Narrow;

// A program whose words, background rate, Init and Shutdown the test decides.
class ScriptedProgram : public zo::Program {
public:
    // The base keeps FrameCapAllows from outside callers; the using line below opens it to the
    // frame cap test.
    explicit ScriptedProgram(const std::u16string& name) : Program(name) {}
    using Program::FrameCapAllows;

    // Notes the pair and then passes it on, so the program still acts on the option as it would
    // without the override.
    void Option(const std::u16string& name, const std::u16string& value) override
    {
        options.push_back(Narrow(name) + "|" + Narrow(value));
        Program::Option(name, value);
    }
    void Switch(const std::u16string& word) override
    {
        switches.push_back(Narrow(word));
        Program::Switch(word);
    }
    uint32_t GetBackgroundFps() override { return backgroundFps; }
    // Runs the hook alone and does not call the base. Whatever the hook throws leaves Init
    // unchanged, which is how the error tests inject their failures.
    void Init() override
    {
        if (onInit)
            onInit();
    }
    void Shutdown() override
    {
        if (onShutdown)
            onShutdown();
    }
    void Frame() override
    {
        // Counted before the base call, so a frame that throws is counted too.
        ++frames;
        Program::Frame();
        if (frames >= quitAfter)
            Quit();
    }

    std::vector<std::string> switches, options;
    uint32_t backgroundFps = 0;
    std::function<void()> onInit, onShutdown;
    int frames = 0;
    // Frame quits once this many frames have run; without that, MainLoop would go on for ever in a
    // test. The default lets a run without errors do exactly one frame.
    int quitAfter = 1;
};

using Scoped = test::ScopedProgram<ScriptedProgram>;

// A word with an equals sign is seen both as a switch and as an option, and is split at the first
// sign: a=b=c gives the name a and the value b=c. A leading slash stays in the name, as in /cfg.
TEST(ProgramSwitches, WordsAfterTheProgramPathAreSwitchesAndOptions)
{
    zo::SetProgramArguments({u"/debug", u"a=b=c", u"plain", u"/debuginfo", u"/cfg=my.cfg"});
    Scoped program;
    // The program took its words when it was made, so the shared list can be emptied before Start,
    // and the next program does not inherit them.
    zo::SetProgramArguments({});
    program->Start(nullptr);
    // The program's path is never a switch.
    EXPECT_EQ(program->switches, (std::vector<std::string>{"/debug", "a=b=c", "plain", "/debuginfo", "/cfg=my.cfg"}));
    EXPECT_EQ(program->options, (std::vector<std::string>{"a|b=c", "/cfg|my.cfg"}));
    EXPECT_TRUE(program->windowed);
    EXPECT_TRUE(program->debugInfo);
    const std::string log = frametest::ReadLog(program->runLog);
    EXPECT_NE(log.find("Command line: "), std::string::npos);
    EXPECT_NE(log.find("/debug a=b=c plain /debuginfo /cfg=my.cfg "), std::string::npos) << log;
    EXPECT_NE(log.find("] Program started ("), std::string::npos);
    EXPECT_NE(log.find("OS Version: "), std::string::npos);
}

TEST(ProgramSwitches, ACommandLineThatSetsASecretIsLoggedStarred)
{
    // The console environment, which knows the value, does not exist yet.
    zo::SetProgramArguments({u"/debug", u"net:password = \"hunter2\";", u"net:x:password=swordfish;"});
    Scoped program;
    zo::SetProgramArguments({});
    program->Start(nullptr);
    const std::string log = frametest::ReadLog(program->runLog);
    // The log is HTML, so the quotes appear as &quot;. Names, spacing and semicolons stay, and the
    // value becomes eight stars whether it had seven letters or nine, so its length is not given
    // away.
    EXPECT_NE(log.find("/debug net:password = &quot;********&quot;; net:x:password=********; "), std::string::npos)
        << log;
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
    EXPECT_EQ(log.find("swordfish"), std::string::npos);
}

TEST(ProgramSwitches, StartupOptionsOfTheMachineStoreFollowTheCommandLine)
{
    test::TempFolder store;
    // Once the file's escapes are undone, the value is /debuginfo "x=a b". The inner quotes keep
    // the space inside one word, so two words come out of it and not three.
    store.Write("registry", std::string("[Software\\Test]\n\"StartupOptions\"=\"/debuginfo \\\"x=a b\\\"\"\n"));
    const pf::RegistryFile saved = pf::GetRegistryFile(pf::RegistryRoot::LocalMachine);
    pf::SetRegistryFile(pf::RegistryRoot::LocalMachine, {store.Native("registry"), false});
    zo::SetProgramArguments({u"/debug"});
    Scoped program;
    zo::SetProgramArguments({});
    // Restored before Start and before any check, so a failure cannot leave other tests with the
    // temporary store. It also shows that the options are read while the program is being made.
    pf::SetRegistryFile(pf::RegistryRoot::LocalMachine, saved);
    program->Start(nullptr);
    // The command line comes first and the stored words follow, in their own order.
    EXPECT_EQ(program->switches, (std::vector<std::string>{"/debug", "/debuginfo", "x=a b"}));
    EXPECT_TRUE(program->debugInfo);
}

TEST(ProgramSwitches, LogClearAndLogDebugActOnThisRunsLog)
{
    // An old log of the same name is emptied on the first write after /logclear.
    Scoped program;
    program->Log(u"old text\n", false);
    // Puts the old text on disk, so that /logclear has something to empty.
    program->runLog.Close();
    program->Switch(u"/logclear");
    program->Switch(u"/logdebug");
    program->Log(u"new text\n", false);
    // Closed after every write: the text is on disk without a close of ours.
    std::string onDisk;
    {
        // Read directly and not through ReadLog, which closes the log first and would hide a
        // missing close.
        std::ifstream in(pf::ResolvePath(program->runLog.GetFileName()), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // The log is UTF-16; dropping its zero bytes leaves plain ASCII that can be searched.
        for (char c : bytes.str())
            if (c != 0)
                onDisk += c;
    }
    EXPECT_NE(onDisk.find("new text"), std::string::npos);
    EXPECT_EQ(onDisk.find("old text"), std::string::npos);
}

// A name with a slash or backslash, or an empty one, is refused, so the option cannot lead out of
// the logs folder. A refusal keeps the name set before and is noted in the log.
TEST(ProgramSwitches, LogOptionNamesOnlyAFileOfTheLogsFolder)
{
    Scoped program;
    const std::u16string logs = program->GetAppDataFolder() + u"logs\\";
    program->Switch(u"/log=mine.html");
    EXPECT_EQ(program->runLog.GetFileName(), logs + u"mine.html");
    for (const char16_t* bad : {u"/log=../evil.html", u"/log=/tmp/evil.html", u"/log=a\\b.html", u"/log="}) {
        SCOPED_TRACE(Narrow(bad));
        program->Switch(bad);
        EXPECT_EQ(program->runLog.GetFileName(), logs + u"mine.html");
    }
    EXPECT_NE(frametest::ReadLog(program->runLog).find("/log=../evil.html ignored"), std::string::npos);
}

TEST(ProgramFolders, RunLogIsNamedByTheTimeAndOldLogsArePrunedToTen)
{
    Scoped first;
    first->runLog.Close();
    const test::TempFolder& home = first.Home();
    // Removes the first program's own log, so that the folder holds just the files made below.
    pf::DeleteFile(pf::ResolvePath(first->runLog.GetFileName()));
    for (int i = 0; i < 12; ++i) {
        const std::string name = "data/Test/logs/old" + std::to_string(i) + ".html";
        home.Write(name, std::string("x"));
        // Gives each file a later time than the one before, making old0 and old1 the two oldest of
        // twelve and so the two beyond the limit of ten.
        home.SetTime(name, 1'000'000 + i);
    }
    home.Write("data/Test/logs/keep.txt", std::string("x"));
    // The next start prunes; its own log is written later, on its first line.
    new ScriptedProgram(u"Test");
    EXPECT_FALSE(home.Exists("data/Test/logs/old0.html"));
    EXPECT_FALSE(home.Exists("data/Test/logs/old1.html"));
    for (int i = 2; i < 12; ++i)
        EXPECT_TRUE(home.Exists("data/Test/logs/old" + std::to_string(i) + ".html")) << i;
    // Not an HTML file, so it is neither deleted nor counted. Had it been counted, old2 would have
    // gone as well.
    EXPECT_TRUE(home.Exists("data/Test/logs/keep.txt"));
    zo::SetProgram(nullptr);
}

TEST(ProgramFolders, PerUserFoldersAndTheLogName)
{
    Scoped program;
    EXPECT_EQ(Narrow(program->GetAppDataFolder()), program.DataFolder("Test/"));
    const std::string name = Narrow(program->runLog.GetFileName());
    // Skips the five characters of the folder name and its backslash, leaving the bare file name.
    const std::string stem = name.substr(name.find("logs\\") + 5);
    // "2026_12_17  01-52-05.html"
    ASSERT_EQ(stem.size(), 25u) << stem;
    // Ten characters of date, two spaces and eight of time put the extension at position 20.
    EXPECT_EQ(stem.substr(10, 2), "  ");
    EXPECT_EQ(stem.substr(20), ".html");
}

TEST(ProgramLoop, FrameCapTable)
{
    test::ManualClock clock(1'000'000, 10'000'000);
    Scoped program;
    struct Case {
        double maxFps;
        double after;   // seconds since the previous pass
        bool runs;
    } cases[] = {
        {0, 0.0, true},          {1e-12, 0.0, true},  // no cap
        {0.5, 0.0, true},        {0.5, 0.9, false},   // 0.5 is one frame a second
        {0.5, 0.2, true},        {60, 0.01, false},   {60, 0.007, true},
        {60, 1.0 / 60, false},   // exactly the period is not more than it
    };
    // The gates are shared by the whole process. With the clock at 10 s, a last frame at 0 lets
    // the first capped pass run; the uncapped passes before it leave the gate alone, or that pass
    // would be refused.
    zo::GetFrameGates().lastCappedFrame = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxFps);
        clock.AdvanceSeconds(c.after);
        EXPECT_EQ(ScriptedProgram::FrameCapAllows(c.maxFps), c.runs);
    }
}

TEST(ProgramLoop, BackgroundLimiterTable)
{
    test::ManualClock clock(1'000'000, 50'000'000);
    Scoped program;
    // Given the clock, so that a sleep moves time on and the limiter finds its wait over.
    FakeQueue queue(&clock);
    program->SetMessageQueue(&queue);

    // Inactive at 5 fps: the first pass runs, the next one sleeps the rest of 0.2 s.
    program->backgroundFps = 5;
    // Long past on a clock that starts at 50 s, so the first pass is due at once and does not
    // sleep.
    zo::GetFrameGates().lastBackgroundFrame = 0;
    EXPECT_TRUE(program->PumpMessages(true, false));
    // 0.05 s of the 0.2 s period are used up, which leaves 0.15 s, the 150 in the log.
    clock.AdvanceSeconds(0.05);
    EXPECT_TRUE(program->PumpMessages(true, false));
    EXPECT_EQ(queue.log, (std::vector<std::string>{"sleep 150"}));

    // Windowed and not throttled: the queue is drained and the pump returns at once.
    queue.log.clear();
    program->windowed = true;
    queue.messages.push_back({pf::WindowMessageKind::Char, u'q', nullptr});
    EXPECT_TRUE(program->Pump(false));
    EXPECT_TRUE(queue.messages.empty());
    EXPECT_EQ(program->typedText, u"q");
    EXPECT_TRUE(queue.log.empty());

    // Full screen and inactive, Pump only waits; so does a background rate of 0.
    program->windowed = false;
    // The fake queue answers a wait on an empty queue with a quit, hence the false result.
    EXPECT_FALSE(program->Pump(false));
    EXPECT_EQ(queue.log, (std::vector<std::string>{"wait"}));
    queue.log.clear();
    program->quitting = false;   // the wait above ended in a quit
    program->backgroundFps = 0;
    program->windowed = true;
    EXPECT_FALSE(program->PumpMessages(true, false));
    EXPECT_EQ(queue.log, (std::vector<std::string>{"wait"}));
    EXPECT_TRUE(program->quitting);
}

// There is no queue yet to post the quit to, so the program has to remember it. The empty log
// shows that the pump ended without waiting for a message.
TEST(ProgramLoop, AQuitBeforeAnyQueueEndsTheFirstPump)
{
    Scoped program;
    program->Quit();
    FakeQueue queue;
    program->SetMessageQueue(&queue);
    EXPECT_FALSE(program->PumpMessages(true, false));
    EXPECT_TRUE(program->quitting);
    EXPECT_TRUE(queue.log.empty());
}

// A pump of the program's own during the start (a loading screen) takes the quit, before
// any queue or from it: the main loop's next pump still ends the run, without waiting.
TEST(ProgramLoop, AQuitTakenByAnotherPumpStillEndsTheNext)
{
    for (bool beforeTheQueue : {true, false}) {
        SCOPED_TRACE(beforeTheQueue);
        Scoped program;
        FakeQueue queue;
        if (beforeTheQueue)
            program->Quit();
        program->SetMessageQueue(&queue);
        if (!beforeTheQueue)
            program->Quit();
        // An inactive full-screen program waits for messages; being active keeps that wait out of
        // the test, so a wait in the log could only come from a forgotten quit.
        program->active = true;
        EXPECT_FALSE(program->PumpMessages(false, false));
        // The first pump has already used up the quit, so the second must know of it from the
        // program itself. On a real queue, waiting here would block.
        EXPECT_FALSE(program->PumpMessages(true, false));
        EXPECT_TRUE(queue.log.empty()) << "waited for a message that never comes";
    }
}

// Receives OnActivate and keeps the values in order, so the test can see both the number of calls
// and what each one said.
struct ActivationLog : x::BasicObject {
    void Activated(bool on) { seen.push_back(on); }
    std::vector<bool> seen;
};

TEST(ProgramLoop, WindowMessagesReachTheProcedure)
{
    Scoped program;
    FakeQueue queue;
    program->SetMessageQueue(&queue);
    ActivationLog log;
    program->OnActivate.Connect(&log, &ActivationLog::Activated);
    // One pump takes all three messages: the 1 makes the program active, and the two characters
    // are joined into the typed text.
    queue.messages = {{pf::WindowMessageKind::Activate, 1, nullptr},
                      {pf::WindowMessageKind::Char, u'a', nullptr},
                      {pf::WindowMessageKind::Char, u'b', nullptr}};
    EXPECT_TRUE(program->PumpMessages(true, false));
    EXPECT_TRUE(program->active);
    EXPECT_EQ(program->typedText, u"ab");
    // Each pump starts the typed text anew; a destroyed window ends the run.
    queue.messages = {{pf::WindowMessageKind::Activate, 0, nullptr}, {pf::WindowMessageKind::Destroy, 0, nullptr}};
    // The destroyed window makes this pump return false, and with no character among its messages
    // the earlier "ab" is gone.
    EXPECT_FALSE(program->PumpMessages(true, false));
    EXPECT_TRUE(program->typedText.empty());
    EXPECT_EQ(log.seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(program->quitting);
}

// The four kinds of error out of Init and Shutdown: the box's caption and text, the
// code, and the offer to show the log.
TEST(ProgramErrors, TheFourKindsFromInitAndShutdown)
{
    // An empty init or shutdown does nothing. Exceptions with a code of their own pass it on,
    // while standard and unknown ones give 0. With debugInfo the text gains the question about the
    // log and the box gets Yes and No in place of Ok.
    struct Case {
        const char* name;
        std::function<void()> init, shutdown;
        bool debugInfo;
        const char* caption;
        const char* text;
        int32_t code;
        bool stackLogged;
    } cases[] = {
        {"light", [] { throw x::LightException(u"light one", 4); }, nullptr, false, "Critical Error", "light one", 4, false},
        {"exception", [] { throw x::Exception(u"heavy one", 2); }, nullptr, true, "Critical Error", "heavy one\nShow Log File?", 2, true},
        {"standard", [] { throw std::runtime_error("std one"); }, nullptr, false, "Critical Error", "std one", 0, false},
        {"unknown", [] { throw 5; }, nullptr, false, "Critical Error", "Unknown error", 0, false},
        {"requirements", [] {
             zo::SystemRequirementsReport report;
             report.AddFailure(u"256 MB RAM required");
             // Raise throws the collected failures as one error, which gets its own caption and
             // the code 1.
             report.Raise();
         }, nullptr, false, "Information", "Your computer doesn't meet minimum system requirements: \n256 MB RAM required\n", 1, true},
        // A shut-down error of an x::Exception follows the first error directly; a light
        // one replaces it.
        {"appended", [] { throw x::Exception(u"first."); }, [] { throw x::Exception(u" then shutdown"); }, false,
         "Critical Error", "first. then shutdown", 0, true},
        {"replaced", [] { throw x::Exception(u"first."); }, [] { throw x::LightException(u"only this"); }, false,
         "Critical Error", "only this", 0, true},
        {"shutdown only", nullptr, [] { throw std::runtime_error("late"); }, false, "Critical Error", "late", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scoped program;
        FakeQueue queue;
        program->SetMessageQueue(&queue);
        // Answering No keeps the log viewer from being started in the case that offers it.
        pf::ScriptedMessageBoxes boxes({pf::MessageBoxAnswer::No});
        zo::SetMessageBoxes(&boxes);
        program->debugInfo = c.debugInfo;
        program->onInit = c.init;
        program->onShutdown = c.shutdown;
        program->windowed = true;
        program->active = true;
        // MainLoop returns 0 even after an error; callers find the error's code in errorCode.
        EXPECT_EQ(program->MainLoop(), 0);
        zo::SetMessageBoxes(nullptr);
        const auto asked = boxes.Asked();
        // The appended and replaced cases fail twice, in Init and in Shutdown, and still show a
        // single box.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(Narrow(asked[0].caption), c.caption);
        EXPECT_EQ(Narrow(asked[0].text), c.text);
        EXPECT_EQ(asked[0].buttons, c.debugInfo ? pf::MessageBoxButtons::YesNo : pf::MessageBoxButtons::Ok);
        EXPECT_EQ(program->errorCode, c.code);
        const std::string log = frametest::ReadLog(program->runLog);
        EXPECT_EQ(log.find("STACK_TRACE") != std::string::npos, c.stackLogged) << log;
        // An error in Init runs no frame.
        EXPECT_EQ(program->frames, c.init ? 0 : 1);
    }
}

TEST(ProgramErrors, ACleanRunShowsNoBoxAndTheLogViewerGetsThePathAlone)
{
    Scoped program;
    FakeQueue queue;
    program->SetMessageQueue(&queue);
    // The clean run leaves this answer unused; it serves the error box shown further down.
    pf::ScriptedMessageBoxes boxes({pf::MessageBoxAnswer::Yes});
    zo::SetMessageBoxes(&boxes);
    program->windowed = true;
    program->active = true;
    program->quitAfter = 3;
    EXPECT_EQ(program->MainLoop(), 0);
    EXPECT_EQ(program->frames, 3);
    EXPECT_TRUE(boxes.Asked().empty());

    // "Yes" to "Show Log File?" starts the viewer with the log's path as its one argument.
    const test::TempFolder& home = program.Home();
    const std::string script = home.Native("viewer.sh");
    // The viewer writes aside and renames, so the test never reads a half-written answer.
    home.Write("viewer.sh", "#!/bin/sh\nd=\"$(dirname \"$0\")\"\nprintf '%s\\n' \"$#\" \"$1\" > \"$d/viewed.part\"\n"
                            "mv \"$d/viewed.part\" \"$d/viewed\"\n");
    // The script is started as a program, so it needs the right to be executed.
    chmod(script.c_str(), 0755);
    program->logViewer = pf::Utf8ToUtf16(script);
    program->debugInfo = true;
    // A space, a semicolon and $(x) would be split or expanded if the path went through a shell
    // command line. The script writes its argument count and first argument, so a 1 followed by
    // the whole path proves that it arrived in one piece.
    program->runLog.SetFileName(program->GetAppDataFolder() + u"logs\\a b;$(x).html");
    program->Log(u"text\n", false);
    program->ShowErrorBox(u"failure", 0);
    zo::SetMessageBoxes(nullptr);
    // The viewer runs as a process of its own, so its answer is polled for, at most 3000 times 10
    // ms, or about 30 s.
    for (int i = 0; i < 3000 && !home.Exists("viewed"); ++i)
        usleep(10'000);
    const std::vector<uint8_t> viewed = home.Read("viewed");
    EXPECT_EQ(std::string(viewed.begin(), viewed.end()), "1\n" + program.DataFolder("Test/logs/a b;$(x).html") + "\n");
}

TEST(SingleInstance, TheLockIsHeldOnceAndTheHolderAnswersARaise)
{
    test::TempFolder run;
    // The runtime folder is accepted only while it is closed to other users, so the rights are set
    // before the first question.
    chmod(run.Native().c_str(), 0700);
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", run.Native());
    EXPECT_EQ(pf::InstanceFolder(), run.Native() + "/");

    pf::InstanceLock::State state;
    auto first = pf::InstanceLock::Acquire(u"Game", state);
    ASSERT_TRUE(first);
    EXPECT_EQ(state, pf::InstanceLock::State::Acquired);
    // The lock counts even against the process that holds it, and it goes by name: Game is refused
    // while Other is free.
    EXPECT_FALSE(pf::InstanceLock::Acquire(u"Game", state));
    EXPECT_EQ(state, pf::InstanceLock::State::HeldByOther);
    EXPECT_TRUE(pf::InstanceLock::Acquire(u"Other", state));

    // Nobody listens: no answer.
    EXPECT_FALSE(pf::AskInstanceToRaise(u"Game", 200));
    // The test's own thread is busy asking while the callback runs on another, so the counter has
    // to be atomic.
    std::atomic<int> raised{0};
    std::string error;
    auto listener = pf::RaiseListener::Start(u"Game", [&] { ++raised; }, error);
    ASSERT_TRUE(listener) << error;
    EXPECT_TRUE(pf::AskInstanceToRaise(u"Game", 2000));
    // Read straight after the answer, so the callback must have run before the asker was told yes.
    EXPECT_EQ(raised.load(), 1);
    listener.reset();
    // With the listener gone there is no answer again, although the lock itself is still held.
    EXPECT_FALSE(pf::AskInstanceToRaise(u"Game", 200));

    // A runtime folder that others may enter is not the user's own.
    chmod(run.Native().c_str(), 0755);
    EXPECT_NE(pf::InstanceFolder(), run.Native() + "/");
    chmod(run.Native().c_str(), 0700);
}

TEST(SingleInstance, ASecondStartRaisesTheFirstOrTellsOfAnotherUser)
{
    struct Case {
        bool firstListens;
        size_t boxes;
    } cases[] = {{true, 0}, {false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstListens);
        Scoped program;
        // The first instance: the lock, and maybe the socket it answers on.
        pf::InstanceLock::State state;
        auto lock = pf::InstanceLock::Acquire(u"Test", state);
        ASSERT_TRUE(lock);
        std::atomic<int> raised{0};
        std::string error;
        std::unique_ptr<pf::RaiseListener> listener;
        // Without a listener the lock is held but nobody answers, which the program takes to mean
        // that another user runs it, and it shows the box.
        if (c.firstListens)
            listener = pf::RaiseListener::Start(u"Test", [&] { ++raised; }, error);
        pf::ScriptedMessageBoxes boxes({pf::MessageBoxAnswer::Ok});
        zo::SetMessageBoxes(&boxes);
        // True in both cases: whether the first instance was raised or not, this one must not go
        // on.
        EXPECT_TRUE(program->ActivateOtherInstance(u"Test"));
        zo::SetMessageBoxes(nullptr);
        EXPECT_EQ(raised.load(), c.firstListens ? 1 : 0);
        const auto asked = boxes.Asked();
        ASSERT_EQ(asked.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(Narrow(asked[0].caption), "Error");
            EXPECT_EQ(Narrow(asked[0].text), "Another User is using this Application");
        }
    }
    // Alone, the program takes the lock and keeps it.
    Scoped alone;
    // The locks of the loop have gone with their scopes, so the name is free and the program takes
    // it.
    EXPECT_FALSE(alone->ActivateOtherInstance(u"Test"));
    EXPECT_FALSE(alone->IsAnotherInstanceRunning());
    pf::InstanceLock::State state;
    // Refused because the program still holds the lock, although it does not count itself as
    // another instance.
    EXPECT_FALSE(pf::InstanceLock::Acquire(u"Test", state));
}

} // namespace

// A helper program (tests/base/crash) crashes on purpose in a child process, with its
// per-user folder in a temporary folder; its run logs and dumps are read here.

#include "base/xCrashDump.h"
#include "base/xMemoryStream.h"
#include "base/xMiniDump.h"
#include "base/xPackFile.h"
#include "platform/os/pfFiles.h"
#include "platform/os/pfProcess.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <dirent.h>

namespace {

// Runs the helper with XDG_DATA_HOME pointed at the folder; answers its exit code.
int RunHelper(const test::TempFolder& dir, const std::string& mode, const std::string& log)
{
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. The pointer itself is
    // later tested just for null, to tell an unset variable from an empty one.
    const std::string previous = saved ? saved : "";
    setenv("XDG_DATA_HOME", dir.Native().c_str(), 1);
    std::string error;
    int pid = -1;
    // The child gets its copy of the environment at the start, so the variable can be put back
    // before the wait.
    const bool started = pf::StartProcess(pf::Utf8ToUtf16(VK_CRASH_HELPER),
                                          {pf::Utf8ToUtf16(mode), pf::Utf8ToUtf16(dir.Native(log))}, error, &pid);
    if (saved)
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(started) << error;
    // A helper ended by a signal shows up as 128 plus the signal number, and -1 means that it did
    // not start.
    return started ? pf::WaitForProcess(pid) : -1;
}

// The log's text with plain line ends.
std::string LogText(const test::TempFolder& dir, const std::string& name)
{
    std::string text = pf::Utf16ToUtf8(x::file::ReadText(dir.Path(pf::Utf8ToUtf16(name))));
    std::erase(text, '\r');
    return text;
}

// The names are relative to the folder, ready for its Read. Without a CrashHelper folder the list
// is empty.
std::vector<std::string> PendingDumps(const test::TempFolder& dir)
{
    std::vector<std::string> names;
    if (DIR* folder = opendir(dir.Native("CrashHelper").c_str())) {
        while (dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name.size() > 5 && name.substr(name.size() - 5) == ".tdmp")
                names.push_back("CrashHelper/" + name);
        }
        closedir(folder);
    }
    return names;
}

bool ReadDump(const std::vector<uint8_t>& bytes, x::CrashDump& dump)
{
    x::mStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    return dump.Read(stream);
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Runs the helper three times with one data folder. The first run crashes and leaves a dump file,
// the second moves that dump into its own log as a text block, and the third finds nothing more to
// report. The runs depend on each other, so a wrong exit code stops the test.
TEST(CrashReport, ACrashLeavesItsReportAndADumpThatTheNextStartTurnsIntoABlock)
{
    test::TempFolder dir;
    ASSERT_EQ(RunHelper(dir, "segv", "first.html"), 128 + SIGSEGV);

    const std::string first = LogText(dir, "first.html");
    EXPECT_NE(first.find("Program started"), std::string::npos);
    EXPECT_NE(first.find(">WIN32 exception\n"), std::string::npos) << first;
    // The stack begins at the very function that faulted, with its file and line.
    EXPECT_NE(first.find("STACK_TRACE\n{\n\nSTACK:\n\n  1. (anonymous namespace)::WriteThroughNullPointer(int volatile*)"),
              std::string::npos) << first;
    EXPECT_NE(first.find("CrashHelper.cpp@"), std::string::npos);
    EXPECT_NE(first.find("    P target "), std::string::npos);
    EXPECT_NE(first.find("  2. main "), std::string::npos);
    EXPECT_NE(first.find("STACK."), std::string::npos);
    // The closing line belongs to an orderly end, which a crashed run does not reach.
    EXPECT_EQ(first.find("Program closed"), std::string::npos);
    EXPECT_EQ(first.find("CRASH_DUMP"), std::string::npos);   // the dump waits for the next start

    const std::vector<std::string> pending = PendingDumps(dir);
    ASSERT_EQ(pending.size(), 1u);
    const std::vector<uint8_t> dumpBytes = dir.Read(pending[0]);
    x::CrashDump dump;
    ASSERT_TRUE(ReadDump(dumpBytes, dump));
    EXPECT_EQ(dump.signal, SIGSEGV);
    // The helper writes through a null pointer, so the address that faulted is 0.
    EXPECT_EQ(dump.faultAddress, 0u);
    ASSERT_FALSE(dump.frames.empty());
    bool programCounter = false;
    // RIP is the x86-64 instruction pointer. Its equality with the first frame shows that the
    // stack starts at the fault and not in the code that handles the signal.
    for (const x::CrashDump::Register& r : dump.registers)
        programCounter = programCounter || (r.name == u"RIP" && r.value == dump.frames[0]);
    EXPECT_TRUE(programCounter);
    EXPECT_NE(pf::Utf16ToUtf8(dump.report).find("WriteThroughNullPointer"), std::string::npos);

    ASSERT_EQ(RunHelper(dir, "start", "second.html"), 0);
    const std::string second = LogText(dir, "second.html");
    // One opening and one closing mark, so the dump was put in once and completely.
    EXPECT_EQ(Count(second, "CRASH_DUMP:"), 1u);
    EXPECT_EQ(Count(second, "CRASH_DUMP."), 1u);
    EXPECT_NE(second.find("Program closed"), std::string::npos);
    // The dump file has to be gone after this start, or the next one would report the crash again.
    EXPECT_TRUE(PendingDumps(dir).empty());

    // "/ext_dump" gives the dump back from the saved log, byte for byte.
    std::string savedFolder;
    pf::GetCurrentFolder(savedFolder);
    // The dumps are written to the current folder, so the test moves into its temporary folder and
    // back again afterwards.
    pf::SetCurrentFolder(dir.Native());
    x::ExtractDumpsFromFile(dir.Path(u"second.html"));
    pf::SetCurrentFolder(savedFolder);
    EXPECT_EQ(dir.Read("crash000.dmp"), dumpBytes);
    // Extracted files are numbered from 000, so a missing 001 means that the log held a single
    // block.
    EXPECT_FALSE(dir.Exists("crash001.dmp"));

    ASSERT_EQ(RunHelper(dir, "start", "third.html"), 0);
    EXPECT_EQ(LogText(dir, "third.html").find("CRASH_DUMP"), std::string::npos);
    EXPECT_TRUE(PendingDumps(dir).empty());
}

TEST(CrashReport, EveryFatalSignalEndsTheProgramWithItsReport)
{
    // The functions are spelled as the stack trace prints them, with their argument types.
    struct Case { const char* mode; int signal; const char* function; } cases[] = {
        {"fpe", SIGFPE, "DivideByZero(int const volatile*)"},
        {"abort", SIGABRT, "AbortOnPurpose()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new folder for each case keeps the count of pending dumps at one.
        test::TempFolder dir;
        ASSERT_EQ(RunHelper(dir, c.mode, "run.html"), 128 + c.signal);
        const std::string log = LogText(dir, "run.html");
        // The heading is the same for these signals as for the segmentation fault, so the function
        // name and the signal in the dump tell them apart.
        EXPECT_NE(log.find("WIN32 exception"), std::string::npos);
        EXPECT_NE(log.find(c.function), std::string::npos) << log;
        const std::vector<std::string> pending = PendingDumps(dir);
        ASSERT_EQ(pending.size(), 1u);
        x::CrashDump dump;
        ASSERT_TRUE(ReadDump(dir.Read(pending[0]), dump));
        EXPECT_EQ(dump.signal, c.signal);
    }
}

} // namespace

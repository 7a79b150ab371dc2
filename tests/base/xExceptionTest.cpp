/*
 * Verifies the texts, codes and kinds of the exception classes, and what constructing one does to
 * the global stack report and dump hooks. Tests that watch the hooks create a RecorderFake first;
 * it swaps in counting functions and restores the old ones when it leaves scope. Constructing an
 * exception is enough to trigger the recording, so nothing needs to be thrown for it.
 */
#include "base/xException.h"
#include "base/xWinError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Stands in for the crash reports: counts what an exception asks of them.
struct RecorderFake {
    static inline int walks = 0;
    static inline int dumps = 0;
    static void Walk(std::u16string& report) { ++walks; report = u"walked"; }
    static void Dump() { ++dumps; }

    // The member initialisers below have run before this body, so the old hooks are already saved
    // when they are replaced. The counters are static and start again from zero here.
    RecorderFake()
    {
        walks = dumps = 0;
        x::StackWalker = &Walk;
        x::StackReportFinisher = nullptr;
        x::MiniDumpWriter = &Dump;
    }
    // Reports are switched on again as well, because a test may have turned them off for the whole
    // process.
    ~RecorderFake()
    {
        x::StackWalker = previousWalker;
        x::StackReportFinisher = previousFinisher;
        x::MiniDumpWriter = previousWriter;
        x::EnableStackReports(true);
    }

    // The crash reports' own hooks, put back afterwards.
    x::StackWalkFunc previousWalker = x::StackWalker;
    x::StackWalkFunc previousFinisher = x::StackReportFinisher;
    x::MiniDumpFunc previousWriter = x::MiniDumpWriter;
};

TEST(Exception, WinExceptionAppendsTheSystemMessageInParentheses)
{
    // The messages are the C library's own. With no error, or one it has no message for, the
    // parentheses remain but stay empty.
    struct Case { int32_t error; std::u16string text; } cases[] = {
        {ENOENT, u"x::file::DeleteFile() (No such file or directory)"},
        {EACCES, u"x::file::DeleteFile() (Permission denied)"},
        {0, u"x::file::DeleteFile() ()"},
        {987654, u"x::file::DeleteFile() ()"},   // no message for it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const x::WinException e(u"x::file::DeleteFile()", c.error);
        EXPECT_EQ(e.GetText(), c.text);
        // The system error goes into the text alone; the exception's code stays 0.
        EXPECT_EQ(e.GetCode(), 0);
    }
}

TEST(Exception, StreamExceptionTextsFollowTheKind)
{
    // Kind 7 is outside the known range: its text falls back to "none", while GetKind still
    // returns 7.
    struct Case { uint32_t kind; std::u16string text; } cases[] = {
        {0, u"fStreamException: none"},        {1, u"fStreamException: invalidCall"},
        {2, u"fStreamException: writeError"},  {3, u"fStreamException: readError"},
        {4, u"fStreamException: endOfFile"},   {7, u"fStreamException: none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const x::fStreamException e(c.kind);
        EXPECT_EQ(e.GetText(), c.text);
        EXPECT_EQ(e.GetKind(), c.kind);
        EXPECT_EQ(e.GetCode(), 0);
    }
}

TEST(Exception, CopiesKeepTextCodeAndKindAndRecordNothing)
{
    RecorderFake fake;
    const x::fStreamException original(x::fStreamException::readError);
    const x::Exception plain(u"text", 5);
    // One walk for each of the two objects built above. The count must still be 2 once they are
    // copied.
    ASSERT_EQ(RecorderFake::walks, 2);

    const x::fStreamException copy = original;
    const x::Exception plainCopy = plain;
    EXPECT_EQ(RecorderFake::walks, 2);
    EXPECT_EQ(copy.GetKind(), 3u);
    EXPECT_EQ(copy.GetText(), u"fStreamException: readError");
    EXPECT_EQ(plainCopy.GetText(), u"text");
    EXPECT_EQ(plainCopy.GetCode(), 5);
    EXPECT_STREQ(plainCopy.what(), "text");
}

TEST(Exception, StackRecordingEmptiesTheReportAndFollowsTheSwitches)
{
    RecorderFake fake;
    // A temporary, built and destroyed in this statement; what counts is the effect of its
    // constructor. The report stays readable afterwards.
    x::Exception(u"a", 0, true);
    EXPECT_EQ(x::GetStackReport(), u"walked");
    EXPECT_EQ(RecorderFake::dumps, 1);

    x::LightException(u"light");                  // records nothing, leaves the report
    x::Exception(u"quiet", 0, false);
    EXPECT_EQ(RecorderFake::walks, 1);
    EXPECT_EQ(RecorderFake::dumps, 1);
    EXPECT_EQ(x::GetStackReport(), u"walked");

    // With reports off, the next exception clears the old text without walking the stack, so walks
    // stays at 1 while dumps goes from 1 to 2.
    x::EnableStackReports(false);
    x::WinException(u"w", ENOENT);                 // empties the report, still dumps
    EXPECT_EQ(x::GetStackReport(), u"");
    EXPECT_EQ(RecorderFake::walks, 1);
    EXPECT_EQ(RecorderFake::dumps, 2);
}

TEST(Exception, LocatedTextAndTheErrorHook)
{
    EXPECT_EQ(x::LocatedErrorText(u"engine/devices/dxGfx.cpp", 120),
              u"Error (file = engine/devices/dxGfx.cpp, line = 120)\n");
    try {
        x::Win32ErrorHandler(u"Matrix4x4::Invert() - ", EDOM);
        FAIL();
    } catch (const x::WinException& e) {
        // The two spaces are right: one ends the text passed in, the other is put before the
        // parenthesis.
        EXPECT_EQ(e.GetText(), u"Matrix4x4::Invert() -  (Numerical argument out of domain)");
    }
    EXPECT_EQ(x::GetErrorText(0), u"");
}

} // namespace

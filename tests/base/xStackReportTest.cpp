/*
 * Checks the text of a stack report and the moments at which one is recorded. The first tests hand
 * frames to x::StackReportWriter and compare its output; the later ones build exceptions or call
 * the out-of-memory handler and search what x::GetStackReport returns. That report, the switch for
 * recording and the two process-wide handlers are global, so a test that changes the switch or the
 * handlers sets them back.
 */
#include "base/xStackReport.h"

#include "base/xErrorTranslation.h"
#include "base/xException.h"
#include "platform/os/pfUtf8.h"

#include <gtest/gtest.h>

#include <new>
#include <thread>
#include <vector>

namespace {

std::string Narrow(const std::u16string& text) { return pf::Utf16ToUtf8(text); }

TEST(StackReport, RawFormPutsTheFrameCountIntoTheReservedSpaces)
{
    // The old text must vanish: the writer starts the report anew and does not append.
    std::u16string report = u"left over";
    x::StackReportWriter writer(report, false);
    writer.AddRawFrame(0x12345678u, 0x1000);
    // Each 64-bit number is printed as two 32-bit words, the low one first: 0xABCDEF0012345678
    // gives 0x12345678 0xABCDEF00.
    writer.AddRawFrame(uintptr_t(0xABCDEF0012345678ull), 0x2345);
    writer.AddRawFrame(0, 0);
    // The number of frames is known only now, so it is written over spaces left free in the
    // heading and nothing behind it moves.
    writer.Finish();
    EXPECT_EQ(report, std::u16string(u"\nFRAMES:\n3          ") +
                          u"\n 0x12345678 0x00000000 0x00001000 0x00000000\n\n\n" +
                          u"\n 0x12345678 0xABCDEF00 0x00002345 0x00000000\n\n\n" +
                          u"\n 0x00000000 0x00000000 0x00000000 0x00000000\n\n\n" + u"FRAMES.");
}

TEST(StackReport, SymbolFormOfEachKindOfFrame)
{
    using Scope = pf::FrameSymbol::Scope;
    pf::FrameSymbol full;
    full.name = "game::Shoot(int)";
    full.file = "/src/game/shot.cpp";
    full.line = 42;
    full.scope = Scope::Found;
    // The flag marks a parameter, which gets a P in front of its line. The third entry must leave
    // no line at all.
    full.locals = {{"power", true}, {"angle", false}, {"__for_range_dummy<>", false}};
    // Keeps its default scope, which reads as "no context information"; Failed, below, reads as
    // "no symbols available".
    pf::FrameSymbol bare;
    pf::FrameSymbol unreadable;
    unreadable.name = "memcpy";
    unreadable.scope = Scope::Failed;

    std::u16string report;
    x::StackReportWriter writer(report, true);
    writer.AddFrame(0x401000, full);
    writer.AddFrame(0x402000, bare);
    writer.AddFrame(0x403000, unreadable);
    // A zero address wins over the symbol: full is passed, yet only the error line appears.
    writer.AddFrame(0, full);
    writer.Finish();
    EXPECT_EQ(Narrow(report), "\nSTACK:\n"
                              "\n  1. game::Shoot(int)              (/src/game/shot.cpp@42)\n"
                              "    P power                          = 00000000\n"
                              "      angle                          = 00000000\n\n\n"
                              "\n  2. (no symbol name)              (no file name)\n"
                              "    (no context information)\n\n\n"
                              "\n  3. memcpy                        (no file name)\n"
                              "    (no symbols available)\n\n\n"
                              "\n  4. Error: EIP=0\n\n\n"
                              "STACK.");
}

TEST(StackReport, TextThatWouldNotFitIsLeftOut)
{
    pf::FrameSymbol symbol;
    symbol.name = std::string(500, 'n');
    std::u16string report;
    x::StackReportWriter writer(report, true);
    // The names alone come to 100,000 characters. One frame takes 500 for its name and about fifty
    // for the rest, so a report that ends less than 600 short of the limit stopped only when the
    // next frame had no room.
    for (int i = 0; i < 200; ++i)
        writer.AddFrame(0x1000, symbol);
    writer.Finish();
    EXPECT_LT(report.size(), x::StackReportWriter::kCapacity);
    EXPECT_GT(report.size(), x::StackReportWriter::kCapacity - 600);
    EXPECT_EQ(report.substr(0, 8), u"\nSTACK:\n");
    EXPECT_EQ(report.substr(report.size() - 6), u"STACK.");   // the last frame did not fit, the end did
}

volatile int gLevels = 0;

// Every level does work of its own before and after its call, so an optimising build
// keeps one frame a level: nothing to fold away, no call in tail position.
[[gnu::noinline]] void ThrowWithStack(int depth)
{
    gLevels = gLevels + 1;
    if (depth > 0)
        ThrowWithStack(depth - 1);
    else
        throw x::Exception(u"deep", 0, true);
    // Every chain of calls ends in the throw, so control does not come back here and gLevels only
    // grows.
    gLevels = gLevels - 1;
}

TEST(StackReport, AnExceptionReportsWhereItWasThrown)
{
    try {
        // Depth 2 gives three frames, for the values 2, 1 and 0, which the loop below counts.
        ThrowWithStack(2);
    } catch (const x::Exception&) {
    }
    ASSERT_TRUE(x::InitDebugSymbols());
    // The exception is long handled; its report stays until the next one is recorded.
    const std::string report = Narrow(x::GetStackReport());
    EXPECT_EQ(report.substr(0, 8), "\nSTACK:\n");
    EXPECT_NE(report.find("  1. x::Exception::Exception"), std::string::npos) << report;
    // The base library has line tables only, and its file still shows.
    EXPECT_NE(report.find("xException.cpp@"), std::string::npos) << report;
    // Three frames of the throwing function, with their line and parameter.
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        // The search resumes one past the last hit, or it would find the same frame three times.
        at = report.find("ThrowWithStack(int)", at + 1);
        ASSERT_NE(at, std::string::npos) << report;
    }
    EXPECT_NE(report.find("xStackReportTest.cpp@"), std::string::npos);
    EXPECT_NE(report.find("    P depth                          = 00000000\n"), std::string::npos) << report;
    EXPECT_NE(report.find("AnExceptionReportsWhereItWasThrown"), std::string::npos);
    EXPECT_EQ(report.substr(report.size() - 6), "STACK.");

    std::u16string copy;
    // A capture with a target fills it with the same text that GetStackReport returns from then
    // on.
    x::CaptureStackReport(&copy);
    EXPECT_EQ(copy, x::GetStackReport());
    EXPECT_NE(Narrow(copy).find("AnExceptionReportsWhereItWasThrown"), std::string::npos);
}

TEST(StackReport, SwitchedOffLeavesTheReportEmpty)
{
    try {
        // Leaves a report behind, without which the check for an empty one would prove nothing.
        ThrowWithStack(0);
    } catch (const x::Exception&) {
    }
    x::EnableStackReports(false);
    // Nothing is thrown: the report is recorded by the constructor, so making a temporary is
    // enough.
    x::Exception(u"quiet", 0, true);
    EXPECT_EQ(x::GetStackReport(), u"");   // not the frames of the exception before
    x::EnableStackReports(true);
    x::Exception(u"loud", 0, true);
    EXPECT_NE(x::GetStackReport(), u"");
}

TEST(StackReport, ThreadsThatThrowTogetherLeaveOneWholeReport)
{
    auto work = [] {
        for (int i = 0; i < 200; ++i) {
            try {
                ThrowWithStack(1);
            } catch (const x::Exception&) {
            }
        }
    };
    // Both threads record into the one global report, 400 times in all. Either may be last, so
    // only the heading and the closing word are checked.
    std::thread a(work), b(work);
    a.join();
    b.join();
    const std::string report = Narrow(x::GetStackReport());
    EXPECT_EQ(report.substr(0, 8), "\nSTACK:\n");
    EXPECT_EQ(report.substr(report.size() - 6), "STACK.");
}

TEST(ErrorTranslation, RunningOutOfMemoryRecordsTheStackThenFailsAsUsual)
{
    // The static guard is in force from before main.
    ASSERT_EQ(std::get_new_handler(), &x::OnOutOfMemory);
    EXPECT_EQ(pf::GetFatalSignalHandler(), &x::TranslateWin32Exception);
    // Calls the handler directly, as a failing operator new would, so no memory has to run out.
    EXPECT_THROW(std::get_new_handler()(), std::bad_alloc);
    EXPECT_NE(Narrow(x::GetStackReport()).find("RunningOutOfMemoryRecordsTheStackThenFailsAsUsual"), std::string::npos);
}

// A new handler that returns makes operator new try again, so this one throws to end a real
// failure while it is installed. It serves mainly as an address the guard does not set itself.
void OtherNewHandler() { throw std::bad_alloc(); }
void OtherTranslator(const pf::FaultContext&) {}

TEST(ErrorTranslation, AGuardPutsBackWhatItFound)
{
    {
        // Made while the static guard is in force: it puts the same translation back.
        x::ErrorTranslationGuard guard;
        EXPECT_EQ(std::get_new_handler(), &x::OnOutOfMemory);
    }
    EXPECT_EQ(std::get_new_handler(), &x::OnOutOfMemory);
    EXPECT_EQ(pf::GetFatalSignalHandler(), &x::TranslateWin32Exception);

    // With handlers of its own in place, the test can tell what the guard installs from what it
    // puts back; above, the two were the same.
    std::set_new_handler(&OtherNewHandler);
    pf::SetFatalSignalHandler(&OtherTranslator);
    {
        x::ErrorTranslationGuard guard;
        EXPECT_EQ(std::get_new_handler(), &x::OnOutOfMemory);
        EXPECT_EQ(pf::GetFatalSignalHandler(), &x::TranslateWin32Exception);
    }
    EXPECT_EQ(std::get_new_handler(), &OtherNewHandler);
    EXPECT_EQ(pf::GetFatalSignalHandler(), &OtherTranslator);
    // The inner guard put back the test's handlers, so the usual ones are set by hand for the
    // tests that follow.
    std::set_new_handler(&x::OnOutOfMemory);
    pf::SetFatalSignalHandler(&x::TranslateWin32Exception);
}

} // namespace

/*
 * The tests follow a crash dump from the moment an exception is constructed to a .tdmp file, from
 * there as hexadecimal digits into a log text, and back out of that text into .dmp files.
 * GetPendingDumpsText encodes waiting dumps and deletes those it has encoded, ExtractDumps
 * reverses the encoding, and CrashDump reads and writes the bytes themselves. The switch, the file
 * prefix, the error text and the current folder are shared by the whole process, so the fixture
 * sets them for each test and restores them afterwards. Refused files, size limits and damaged
 * blocks are covered too.
 */
#include "base/xMiniDump.h"

#include "base/xCrashDump.h"
#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "platform/os/pfFiles.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>

namespace {

std::vector<uint8_t> Bytes(const x::CrashDump& dump)
{
    x::mStream stream;
    dump.Write(stream);
    return std::vector<uint8_t>(stream.buffer, stream.buffer + stream.size);
}

// A dump of exactly `size` bytes (at least 120), padded through its report.
std::vector<uint8_t> DumpOfSize(size_t size)
{
    x::CrashDump dump;
    dump.registers = {{u"R", 5}};
    const size_t fixed = 43;   // everything but the report
    // The length in front of the report takes 1, 3 or 7 bytes depending on the length, and each
    // character takes 2. For 120 bytes, 77 are left, the head is 1 and the report has 76 / 2 = 38
    // characters: 43 + 1 + 76 = 120. The size must be even, or the division drops a byte.
    const size_t head = size - fixed > 1 + 2 * 126 ? (size - fixed > 3 + 2 * 65534 ? 7 : 3) : 1;
    dump.report.assign((size - fixed - head) / 2, u'r');
    return Bytes(dump);
}

std::vector<std::string> FilesEndingIn(const std::string& folder, const std::string& ending)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // The dot in the ending matters: a name ending in .tdmp does not match .dmp, so
            // waiting and extracted dumps are listed apart.
            if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order. Sorting puts the numbered names in the order of their numbers.
    std::sort(names.begin(), names.end());
    return names;
}

// Dumps go to a fresh folder and the extraction writes there too; everything is put
// back afterwards.
class MiniDumps : public testing::Test {
protected:
    MiniDumps()
    {
        // The old folder must be read before it is changed, or the destructor could not go back to
        // it.
        pf::GetCurrentFolder(savedFolder_);
        pf::SetCurrentFolder(dir.Native());
        x::SetCrashPrefix(dir.Path(u"crash"));
    }
    ~MiniDumps() override
    {
        // Dumps are switched off first, because WriteMiniDump would otherwise write another dump
        // instead of only emptying the error text.
        x::EnableMiniDumps(false);
        x::WriteMiniDump();   // empties the error text
        x::SetCrashPrefix(u"crash");
        pf::SetCurrentFolder(savedFolder_);
    }

    std::u16string Pending()
    {
        std::u16string text;
        x::GetPendingDumpsText(text);
        return text;
    }

    test::TempFolder dir;

private:
    std::string savedFolder_;
};

// Kept out of line so that the function has a stack frame of its own: a test looks for its name in
// the stack report. The exception is constructed and dropped, never thrown, since constructing it
// is what writes the dump.
[[gnu::noinline]] void FailWithDump()
{
    x::Exception(u"failure", 0, true);
}

TEST_F(MiniDumps, AnExceptionLeavesADumpOfOurOwnFormWhileDumpsAreOn)
{
    // Dumps are still off here, so the same call must leave no file.
    FailWithDump();
    EXPECT_TRUE(FilesEndingIn(dir.Native(), ".tdmp").empty());

    x::EnableMiniDumps(true);
    FailWithDump();
    FailWithDump();
    const std::vector<std::string> files = FilesEndingIn(dir.Native(), ".tdmp");
    // The number is read from the three characters after the five of "crash". Only the difference
    // is checked, because dumps written earlier in the process have moved the counter on.
    ASSERT_EQ(files.size(), 2u);
    // Numbered one after the other by the process-wide counter.
    EXPECT_EQ(std::stoi(files[1].substr(5, 3)), std::stoi(files[0].substr(5, 3)) + 1);
    EXPECT_EQ(x::GetDumpErrorText(), u"");

    const std::vector<uint8_t> bytes = dir.Read(files[1]);
    x::mStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    x::CrashDump dump;
    ASSERT_TRUE(dump.Read(stream));
    EXPECT_EQ(dump.signal, 0);
    EXPECT_TRUE(dump.registers.empty());   // only a fault has registers to give
    // files[1] is the later of the two dumps, so its report must equal the stack report still held
    // from the last exception.
    EXPECT_EQ(dump.report, x::GetStackReport());
    EXPECT_NE(pf::Utf16ToUtf8(dump.report).find("FailWithDump"), std::string::npos);
    EXPECT_GT(dump.frames.size(), 3u);
    ASSERT_FALSE(dump.modules.empty());
    EXPECT_NE(pf::Utf16ToUtf8(dump.modules[0].path).find("test_base"), std::string::npos);
}

TEST_F(MiniDumps, AFailedDumpLeavesItsReasonForThePendingText)
{
    dir.Write("crash000.tdmp", DumpOfSize(200));
    // The folder does not exist, so opening the dump file fails. The file name holds a number from
    // the counter, so only the start and end of the message are compared.
    x::SetCrashPrefix(dir.Path(u"missing/crash"));
    x::EnableMiniDumps(true);
    x::WriteMiniDump();
    const std::u16string error = x::GetDumpErrorText();
    EXPECT_EQ(error.rfind(u"Failed to open temporary dump file: " + dir.Path(u"missing/crash"), 0), 0u);
    EXPECT_EQ(error.substr(error.size() - 6), u".tdmp\n");
    // The error is all that is returned, even though a dump is waiting: an error text takes
    // precedence over encoding.
    EXPECT_EQ(Pending(), error);

    // Switched off, the writer only empties the text; the dumps there get encoded.
    x::EnableMiniDumps(false);
    x::WriteMiniDump();
    EXPECT_EQ(x::GetDumpErrorText(), u"");
    x::SetCrashPrefix(dir.Path(u"crash"));
    // The start marker is 13 characters long with its two line breaks.
    EXPECT_EQ(Pending().substr(0, 13), u"\nCRASH_DUMP:\n");
}

TEST_F(MiniDumps, ABlockHasFiftyBytesALine)
{
    // 120 bytes make 240 digits, which fall into lines of 100, 100 and 40.
    const std::vector<uint8_t> bytes = DumpOfSize(120);
    ASSERT_EQ(bytes.size(), 120u);
    dir.Write("crash007.tdmp", bytes);
    const std::u16string text = Pending();
    std::u16string digits;
    for (uint8_t b : bytes) {
        static const char16_t kHex[] = u"0123456789ABCDEF";
        digits += kHex[b >> 4];
        digits += kHex[b & 15];
    }
    EXPECT_EQ(text, u"\nCRASH_DUMP:\n" + digits.substr(0, 100) + u"\n" + digits.substr(100, 100) + u"\n" +
                        digits.substr(200) + u"\nCRASH_DUMP.\n");
    EXPECT_FALSE(dir.Exists("crash007.tdmp"));   // encoded, then deleted
    // The first call deleted the file, so there is nothing left to report a second time.
    EXPECT_EQ(Pending(), u"");
}

TEST_F(MiniDumps, TheSizeLimitIsOneMebibyte)
{
    const std::vector<uint8_t> largest = DumpOfSize(1048576);
    ASSERT_EQ(largest.size(), 1048576u);
    dir.Write("crash000.tdmp", largest);
    const std::u16string text = Pending();
    // Each marker takes 13 characters with its line breaks, and each byte two digits. The 1048576
    // / 50 = 20971 full lines are each followed by a break before the next one, for 2118149
    // characters in all.
    EXPECT_EQ(text.size(), 13 + 2 * largest.size() + largest.size() / 50 + 13);
    EXPECT_FALSE(dir.Exists("crash000.tdmp"));

    std::vector<uint8_t> tooBig = largest;
    // The extra byte also makes the dump malformed, yet the answer speaks of the size: the size is
    // tested before the content. A refused file stays in the folder.
    tooBig.push_back(0);
    dir.Write("crash001.tdmp", tooBig);
    EXPECT_EQ(Pending(), u"Crash dump too big (1048577)");
    EXPECT_TRUE(dir.Exists("crash001.tdmp"));
}

TEST_F(MiniDumps, OnlyOurOwnDumpsReachALog)
{
    // Files are picked by their ending, so this one is considered without the crash prefix. Its
    // content is then refused, and only its name reaches the text, while the real dump beside it
    // is still encoded.
    dir.Write("memory.tdmp", std::string("MDMP\x93\xa7 a copy of somebody's memory, password=hunter2"));
    dir.Write("crash000.tdmp", DumpOfSize(130));
    const std::u16string text = Pending();
    EXPECT_NE(text.find(u"Not a crash dump: memory.tdmp\n"), std::u16string::npos);
    EXPECT_EQ(text.find(u"4D444D50"), std::u16string::npos);   // "MDMP" never appears as digits
    EXPECT_NE(text.find(u"\nCRASH_DUMP:\n564B4344"), std::u16string::npos);
    EXPECT_TRUE(dir.Exists("memory.tdmp"));

    // Deleting does not look at the content, so the refused file goes too.
    x::DeletePendingDumps();
    EXPECT_TRUE(FilesEndingIn(dir.Native(), ".tdmp").empty());
}

TEST_F(MiniDumps, DeletingTakesOnlyTheTemporaryDumps)
{
    dir.Write("crash000.tdmp", DumpOfSize(120));
    // One byte that is no dump is deleted like the rest. The .dmp file stays, as the ending
    // differs.
    dir.Write("crash001.tdmp", "x");
    dir.Write("crash000.dmp", "kept");
    dir.Write("notes.txt", "kept");
    x::DeletePendingDumps();
    EXPECT_TRUE(FilesEndingIn(dir.Native(), ".tdmp").empty());
    EXPECT_TRUE(dir.Exists("crash000.dmp"));
    EXPECT_TRUE(dir.Exists("notes.txt"));
}

TEST_F(MiniDumps, ExtractionWritesEachBlockIntoItsOwnFile)
{
    // Digits are taken in pairs and line breaks are skipped, so A1B gives A1 and then 0B from the
    // digit left over. The first character that is neither ends the data: 10ab20 gives only 10. A
    // block without its end marker writes no file, but the blocks before it keep theirs. An empty
    // block still writes an empty file.
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<std::vector<uint8_t>> files;
    } cases[] = {
        {"two blocks", u"log\n\nCRASH_DUMP:\n0102\nFF\r\nCRASH_DUMP.\nmore\nCRASH_DUMP:\nAB\nCRASH_DUMP.\n",
         {{0x01, 0x02, 0xFF}, {0xAB}}},
        {"lower-case digits end the block", u"\nCRASH_DUMP:\n10ab20\nCRASH_DUMP.\n", {{0x10}}},
        {"a single digit is a byte", u"\nCRASH_DUMP:\nA1B\nCRASH_DUMP.\n", {{0xA1, 0x0B}}},
        {"a block without its end stops the extraction",
         u"\nCRASH_DUMP:\n0A\nCRASH_DUMP.\n\nCRASH_DUMP:\n0B0C0D", {{0x0A}}},
        {"an end right after the start", u"CRASH_DUMP:CRASH_DUMP.", {{}}},
        {"no block", u"nothing here", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of the case before would be counted with the new ones, and each case expects its
        // numbers to start at 000.
        for (const std::string& old : FilesEndingIn(dir.Native(), ".dmp"))
            pf::DeleteFile(dir.Native(old));
        x::ExtractDumps(c.text);
        const std::vector<std::string> files = FilesEndingIn(dir.Native(), ".dmp");
        ASSERT_EQ(files.size(), c.files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i], "crash00" + std::to_string(i) + ".dmp");
            EXPECT_EQ(dir.Read(files[i]), c.files[i]);
        }
    }
}

TEST_F(MiniDumps, ExtractionGivesBackTheDumpsOfALog)
{
    x::EnableMiniDumps(true);
    FailWithDump();
    const std::vector<std::string> written = FilesEndingIn(dir.Native(), ".tdmp");
    ASSERT_EQ(written.size(), 1u);
    const std::vector<uint8_t> original = dir.Read(written[0]);

    dir.Write("crash003.tdmp", DumpOfSize(500));
    // Other log lines stand around the blocks, with both kinds of line break, and must not disturb
    // the extraction.
    const std::u16string log = u"<HR>\r\n^1WIN32 exception\r\n" + Pending() + u"Program closed\r\n";
    x::ExtractDumps(log);
    const std::vector<std::string> files = FilesEndingIn(dir.Native(), ".dmp");
    ASSERT_EQ(files.size(), 2u);
    const std::vector<uint8_t> first = dir.Read(files[0]), second = dir.Read(files[1]);
    // The order in which waiting dumps are encoded is not fixed here, so each dump may turn up in
    // either file.
    EXPECT_TRUE(first == original || second == original);
    EXPECT_TRUE(first == DumpOfSize(500) || second == DumpOfSize(500));
}

TEST(CrashDump, ReadTakesOnlyOneWholeDump)
{
    x::CrashDump dump;
    dump.signal = 11;
    dump.faultAddress = 0x10;
    dump.registers = {{u"RIP", 0x401000}, {u"RSP", 0x7ffd0000}};
    dump.modules = {{0x400000, u"/usr/bin/velkin"}};
    dump.frames = {0x401000, 0x401234};
    dump.report = u"\nSTACK:\n...STACK.";
    const std::vector<uint8_t> bytes = Bytes(dump);

    x::CrashDump back;
    x::mStream whole(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    ASSERT_TRUE(back.Read(whole));
    EXPECT_EQ(back.signal, 11);
    EXPECT_EQ(back.registers[1].name, u"RSP");
    EXPECT_EQ(back.registers[1].value, 0x7ffd0000u);
    EXPECT_EQ(back.modules[0].path, u"/usr/bin/velkin");
    EXPECT_EQ(back.frames, dump.frames);
    EXPECT_EQ(back.report, dump.report);

    // Every shorter length is tried, from 0 up, so a cut in the middle of any field or list must
    // be noticed.
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(x::CrashDump::IsDump(bytes.data(), static_cast<uint32_t>(length))) << length;
    std::vector<uint8_t> longer = bytes;
    // The dump must also fill its bytes exactly: a single byte after the end is refused.
    longer.push_back(0);
    EXPECT_FALSE(x::CrashDump::IsDump(longer.data(), static_cast<uint32_t>(longer.size())));
    std::vector<uint8_t> otherVersion = bytes;
    // Byte 4 belongs to the version, and a version other than the one written is refused although
    // the rest is intact.
    otherVersion[4] = 2;
    EXPECT_FALSE(x::CrashDump::IsDump(otherVersion.data(), static_cast<uint32_t>(otherVersion.size())));

    // A count that claims more than the bytes hold is refused before anything is made.
    x::CrashDump empty;
    // A dump with nothing in it has a register count of 0. Raising three bytes of that count
    // claims far more registers than the few bytes after it could hold.
    std::vector<uint8_t> claim = Bytes(empty);
    claim[20] = claim[21] = claim[22] = 0xFF;   // the register count
    EXPECT_FALSE(x::CrashDump::IsDump(claim.data(), static_cast<uint32_t>(claim.size())));
}

} // namespace

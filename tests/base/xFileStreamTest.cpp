/*
 * Covers disk streams and the text file built on top of them: short reads, opening failures,
 * failed writes, lengths read from damaged data, and replacing a file when the text object is
 * destroyed. Write failures are produced by lowering the process's file size limit for the length
 * of a scope. The text file writes next to its target and swaps the result in at destruction, so
 * the tests use inner blocks and exceptions to control when that happens.
 */
#include "base/xException.h"
#include "base/xFileStream.h"
#include "base/xTextFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

namespace {

using test::Bytes;

TEST(FileStream, WriteTextTurnsLineFeedsIntoCrLf)
{
    test::TempFolder dir;
    x::fStream f(dir.Path(u"t.bin"), "wb");
    const char16_t units[] = {0x61, 0x0A, 0x62};
    // The result counts bytes written, not units passed: the line feed becomes two units, so 4
    // units of 2 bytes make 8.
    EXPECT_EQ(f.WriteText(units, 3), 8);
    f.Close();
    EXPECT_EQ(dir.Read("t.bin"), Bytes({0x61, 0, 0x0D, 0, 0x0A, 0, 0x62, 0}));
}

TEST(FileStream, ReadsShortThenThrowsAtTheEnd)
{
    test::TempFolder dir;
    dir.Write("d.bin", Bytes({1, 2, 3}));
    x::fStream f(dir.Path(u"d.bin"), "rb");
    uint8_t out[8] = {};
    EXPECT_EQ(f.Read(out, 2), 2);
    EXPECT_EQ(f.GetSize(), 3u);
    EXPECT_EQ(f.Tell(), 2);             // the size is taken without moving
    EXPECT_FALSE(f.IsEOF());
    EXPECT_EQ(f.Read(out, 8), 1);       // a short read is no error
    EXPECT_TRUE(f.IsEOF());
    try {
        f.Read(out, 1);
        FAIL();
    } catch (const x::fStreamException& e) {
        EXPECT_EQ(e.GetText(), u"fStreamException: endOfFile");
    }
    // Going back to the start makes the stream usable again after the failed read.
    f.Seek(0, SEEK_SET);
    EXPECT_EQ(f.Read(out, 0), 0);       // a healthy file asked for nothing
}

TEST(FileStream, OpeningFailures)
{
    test::TempFolder dir;
    x::fStream f;
    EXPECT_FALSE(f.TryOpen(u"", "rb"));
    EXPECT_FALSE(f.TryOpen(dir.Path(u"missing"), "rb"));
    // A failed attempt leaves the stream closed and without a name, so the same object can be
    // tried again.
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetFileName(), u"");
    try {
        f.Open(dir.Path(u"missing"), "rb");
        FAIL();
    } catch (const x::LightException& e) {
        EXPECT_EQ(e.GetText(), u"Failed to open file " + dir.Path(u"missing"));
    }
    EXPECT_THROW(x::fStream(u"", "rb"), x::LightException);
    // The stream was never opened, so both calls throw; the null buffer plays no part.
    EXPECT_THROW(f.Seek(0, SEEK_SET), x::Exception);
    EXPECT_THROW(f.Read(nullptr, 1), x::fStreamException);
}

// Caps the size of files this process may write, so that writes fail with EFBIG
// (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, since its default action ends the process. The
    // hard limit is kept, because an unprivileged process could not raise it again.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &r);
    }
    // The limit goes back first, so the old handler is not in force while writes are still capped.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(FileStream, FailedWritesAndClosesThrowTheWriteError)
{
    test::TempFolder full;
    // A buffered write is taken, and fails when the buffer goes out at the close.
    {
        x::fStream f(full.Path(u"capped.bin"), "wb");
        // Set after the file is open, and destroyed before the stream because it is declared
        // later.
        FileSizeLimit cap(0);
        const uint8_t byte = 1;
        // A single byte fits in the buffer, so the write succeeds although the file may not grow
        // at all.
        EXPECT_EQ(f.Write(&byte, 1), 1);
        try {
            f.Close();
            FAIL();
        } catch (const x::fStreamException& e) {
            EXPECT_EQ(e.GetKind(), x::fStreamException::writeError);
        }
        // The stream counts as closed even though closing it failed.
        EXPECT_FALSE(f.IsOpen());
    }
    {
        x::fStream f(full.Path(u"capped2.bin"), "wb");
        FileSizeLimit cap(4096);
        // 1 MiB against a limit of 4096 bytes is too much to stay buffered, so here the write
        // itself fails, not the close.
        const std::vector<uint8_t> big(1 << 20, 7);
        EXPECT_THROW(f.Write(big.data(), static_cast<uint32_t>(big.size())), x::fStreamException);
    }
    test::TempFolder dir;
    dir.Write("r.bin", Bytes({1}));
    x::fStream readOnly(dir.Path(u"r.bin"), "rb");
    const uint8_t byte = 1;
    EXPECT_THROW(readOnly.Write(&byte, 1), x::fStreamException);
}

TEST(FileStream, StringClaimBeyondTheSaneMaximumIsAReadError)
{
    test::TempFolder dir;
    // The prefix is 7 bytes long and claims vastly more units than the single one behind it.
    dir.Write("s.bin", Bytes({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10, 'a', 0}));
    x::fStream f(dir.Path(u"s.bin"), "rb");
    std::u16string text;
    try {
        f >> text;
        FAIL();
    } catch (const x::fStreamException& e) {
        EXPECT_EQ(e.GetKind(), x::fStreamException::readError);
    }
}

// A short file claims no more than it holds: a length read from it that reaches past
// its end is a read error before anything is allocated for it.
TEST(FileStream, ClaimsAreBoundedByWhatTheFileHolds)
{
    test::TempFolder dir;
    dir.Write("s.bin", Bytes({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 'a', 0, 'b', 0}));   // 16 Mi wide units
    x::fStream f(dir.Path(u"s.bin"), "rb");
    // 7 bytes of length prefix plus two units of 2 bytes.
    EXPECT_EQ(f.Remaining(), 11u);
    std::u16string text;
    try {
        f >> text;
        FAIL();
    } catch (const x::fStreamException& e) {
        EXPECT_EQ(e.GetKind(), x::fStreamException::readError);
    }
    // The refused string has used up its prefix; the 4 bytes behind it are still unread.
    EXPECT_EQ(f.Remaining(), 4u);

    // 0x82 is the short form of the length: two units follow, and they fill the file exactly.
    dir.Write("t.bin", Bytes({0x82, 'a', 0, 'b', 0}));
    x::fStream g(dir.Path(u"t.bin"), "rb");
    g >> text;
    EXPECT_EQ(text, u"ab");
    EXPECT_EQ(g.Remaining(), 0u);
    uint8_t more = 0;
    EXPECT_THROW(g.Read(&more, 1), x::fStreamException);
    EXPECT_TRUE(g.IsEOF());
    EXPECT_EQ(g.Remaining(), 0u);
    EXPECT_TRUE(g.IsEOF());   // asking does not clear the end
    x::fStream closed;
    // A stream that is not open has nothing remaining, and asking does not throw.
    EXPECT_EQ(closed.Remaining(), 0u);
}

TEST(TextFile, WritesTheMarkAndReplacesTheOldFileWhenClosed)
{
    test::TempFolder dir;
    dir.Write("game.cfg", std::string("old contents"));
    {
        x::file::Text text(dir.Path(u"game.cfg"));
        text.GetStream().WriteText(u"a = 1;\n");
        // "old contents" is 12 bytes; the new text is not yet visible under this name.
        EXPECT_EQ(dir.Read("game.cfg").size(), 12u);   // the old file stands until closed
    }
    // FF FE is the UTF-16 little-endian byte order mark, written without being asked for. The line
    // feed comes out as CR LF.
    EXPECT_EQ(dir.Read("game.cfg"), Bytes({0xFF, 0xFE, 'a', 0, ' ', 0, '=', 0, ' ', 0, '1', 0, ';', 0,
                                            0x0D, 0, 0x0A, 0}));
    EXPECT_FALSE(dir.Exists("game.cfg.tmp"));
}

TEST(TextFile, AnExceptionOnItsWayOutKeepsTheOldFile)
{
    test::TempFolder dir;
    dir.Write("game.cfg", std::string("old"));
    try {
        x::file::Text text(dir.Path(u"game.cfg"));
        text.GetStream().WriteText(u"half");
        // Unwinding destroys text while the exception is in flight, and its destructor then drops
        // the half-written file instead of putting it in place.
        throw std::runtime_error("failed halfway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(dir.Read("game.cfg"), Bytes({'o', 'l', 'd'}));
    EXPECT_FALSE(dir.Exists("game.cfg.tmp"));
}

TEST(TextFile, MissingFolderThrowsTheOpenError)
{
    test::TempFolder dir;
    // The error comes from the constructor, before there is a stream to write to.
    EXPECT_THROW(x::file::Text(dir.Path(u"no/such/x.cfg")), x::LightException);
}

} // namespace

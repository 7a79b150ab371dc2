/*
 * Exercises streams opened from inside a DFF archive, which have to act like independent disk
 * files while sharing one pack. Before a test body runs, the fixture writes a four-entry archive
 * to a temporary folder and opens it; the tests take streams from the pack and drain them through
 * a small read helper. A second helper turns a thrown stream exception into its kind, so failures
 * compare as plain values. Expected positions follow from the entry sizes: a.txt holds 5 bytes and
 * b.bin 6.
 */
#include "base/xDFFFile.h"
#include "base/xDFFPack.h"
#include "base/xException.h"
#include "tests/base/xPackTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using test::DffBuilder;

struct DFFFileTest : ::testing::Test {
    void SetUp() override
    {
        dir.Write("a.dff", DffBuilder()
                               .File(u"data\\a.txt", "hello")
                               .File(u"data\\b.bin", "WORLD!")
                               .File(u"empty", "")
                               .RawFile(u"past.end", 100000, 4)   // runs off the archive's end
                               .Build());
        pack = new x::DFFPack(dir.Path(u"a.dff"));
    }

    // The string is cut to the count the stream returned, so a short read shows up as a shorter
    // string. Exceptions pass through to the caller.
    std::string Read(x::fStream& file, uint32_t n)
    {
        std::string out(n, '\0');
        out.resize(static_cast<size_t>(file.Read(out.data(), n)));
        return out;
    }

    // Gives none when the call returns normally. Exceptions of other types are not caught here and
    // fail the test.
    static uint32_t KindOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const x::fStreamException& e) {
            return e.GetKind();
        }
        return x::fStreamException::none;
    }

    // Declared before pack, so it is destroyed after it: the archive handle is let go before its
    // folder.
    test::TempFolder dir;
    x::H<x::DFFPack> pack;
};

TEST_F(DFFFileTest, InterleavedFilesKeepTheirOwnPositions)
{
    const x::H<x::fStream> a = pack->OpenFile(u"data\\a.txt", nullptr);
    EXPECT_EQ(Read(*a, 3), "hel");
    const x::H<x::fStream> b = pack->OpenFile(u"data\\b.bin", nullptr);
    EXPECT_EQ(Read(*b, 2), "WO");
    // Reading two bytes of b.bin in between must not move this stream.
    EXPECT_EQ(a->Tell(), 3);
    EXPECT_EQ(Read(*a, 1), "l");
    EXPECT_EQ(Read(*b, 1), "R");
    const x::H<x::fStream> again = pack->OpenFile(u"data\\a.txt", nullptr);   // its own position
    EXPECT_EQ(Read(*again, 2), "he");
    // This stream stands at 4 of 5, so a request for 10 yields the last byte without an error.
    EXPECT_EQ(Read(*a, 10), "o");
    EXPECT_EQ(Read(*b, 10), "LD!");
    EXPECT_EQ(b->Tell(), 6);
}

TEST_F(DFFFileTest, ReadsStopAtTheEntrysEnd)
{
    const x::H<x::fStream> a = pack->OpenFile(u"data\\a.txt", nullptr);
    EXPECT_EQ(Read(*a, 10), "hello");   // none of b.bin's bytes
    EXPECT_TRUE(a->IsEOF());
    EXPECT_EQ(KindOf([&] { Read(*a, 1); }), x::fStreamException::endOfFile);
    // At the end, asking for one byte throws but asking for none does not.
    EXPECT_EQ(Read(*a, 0), "");

    const x::H<x::fStream> empty = pack->OpenFile(u"empty", nullptr);
    // A null handle would mean the entry was not found; an entry of size 0 still opens.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetSize(), 0u);
    EXPECT_EQ(KindOf([&] { Read(*empty, 1); }), x::fStreamException::endOfFile);

    // An entry that claims more than the archive holds reads what is there, then ends.
    const x::H<x::fStream> past = pack->OpenFile(u"past.end", nullptr);
    const std::string tail = test::ReadAll(*past);
    // The entry starts at offset 4, so the archive's size less 4 is readable, far below the 100000
    // claimed.
    EXPECT_EQ(tail.size(), dir.Read("a.dff").size() - 4);
    EXPECT_EQ(KindOf([&] { Read(*past, 1); }), x::fStreamException::endOfFile);
}

TEST_F(DFFFileTest, LengthsReadFromAnArchivedFileAreBoundByTheEntry)
{
    // The explicit length 7 keeps the zero bytes in the string. The second entry gives the archive
    // 64 bytes that must not count as remaining in s.
    dir.Write("s.dff", DffBuilder().File(u"s", std::string("\xFF\xFF\xFF\x00\x00\x00\x01", 7)).File(u"t", std::string(64, 'z')).Build());
    const x::H<x::DFFPack> strings(new x::DFFPack(dir.Path(u"s.dff")));
    const x::H<x::fStream> s = strings->OpenFile(u"s", nullptr);
    EXPECT_EQ(s->Remaining(), 7u);
    std::u16string text;
    EXPECT_EQ(KindOf([&] { s->ReadString(text); }), x::fStreamException::readError);
}

TEST_F(DFFFileTest, SeeksCountFromTheEntryAndBackFromItsEnd)
{
    const x::H<x::fStream> b = pack->OpenFile(u"data\\b.bin", nullptr);
    b->Seek(0, SEEK_END);
    EXPECT_EQ(b->Tell(), 6);
    EXPECT_TRUE(b->IsEOF());
    // From the end, a positive offset moves backwards, the reverse of fseek: 6 - 2 = 4.
    b->Seek(2, SEEK_END);   // two back from the end
    EXPECT_EQ(b->Tell(), 4);
    EXPECT_FALSE(b->IsEOF());
    EXPECT_EQ(Read(*b, 5), "D!");
    b->Seek(1, SEEK_SET);
    b->Seek(2, SEEK_CUR);
    EXPECT_EQ(Read(*b, 1), "L");
    b->Seek(-2, SEEK_CUR);
    EXPECT_EQ(Read(*b, 1), "R");
    b->Seek(50, SEEK_SET);   // past the end, as a disk file allows; reads there end
    EXPECT_EQ(KindOf([&] { Read(*b, 1); }), x::fStreamException::endOfFile);
    EXPECT_EQ(b->GetSize(), 6u);

    // From position 50 in a 6-byte entry, the first three land before the start: -1, then 6 - 7 =
    // -1, then 50 - 60 = -10. The last has an unknown origin.
    for (auto [offset, origin] : {std::pair{-1, SEEK_SET}, {7, SEEK_END}, {-60, SEEK_CUR}, {0, 9}}) {
        SCOPED_TRACE(offset);
        try {
            b->Seek(offset, origin);
            ADD_FAILURE();
        } catch (const x::Exception& e) {
            EXPECT_EQ(e.GetText(), u"Failed to seek file ");
        }
    }
    EXPECT_EQ(b->Tell(), 50);   // a refused seek moves nothing
}

TEST_F(DFFFileTest, WritingAndReopeningAreRefused)
{
    const x::H<x::fStream> a = pack->OpenFile(u"data\\a.txt", nullptr);
    struct Case { std::function<void()> call; std::u16string text; } cases[] = {
        {[&] { a->Write("x", 1); }, u"DFFFile::Write() - unacessible"},
        {[&] { a->Open(u"other", "rb"); }, u"DFFFile::Open() - unacessible"},
        {[&] { a->WriteText(u"text"); }, u"DFFFile::WriteText() - unacessible"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE();
        } catch (const x::Exception& e) {
            EXPECT_EQ(e.GetText(), c.text);
        }
    }
    // The Try form reports the refusal by its result instead of throwing.
    EXPECT_FALSE(a->TryOpen(dir.Path(u"a.dff"), "rb"));
    EXPECT_EQ(Read(*a, 2), "he");
}

TEST_F(DFFFileTest, ClosingOneFileLeavesTheArchiveToTheOthers)
{
    const x::H<x::fStream> a = pack->OpenFile(u"data\\a.txt", nullptr);
    x::H<x::fStream> b = pack->OpenFile(u"data\\b.bin", nullptr);
    EXPECT_EQ(Read(*b, 1), "W");
    b->Close();
    // A closed stream fails with invalidCall rather than endOfFile, and it does not count as being
    // at its end.
    EXPECT_EQ(KindOf([&] { Read(*b, 1); }), x::fStreamException::invalidCall);
    EXPECT_FALSE(b->IsEOF());
    b.Reset();
    EXPECT_EQ(Read(*a, 5), "hello");

    // A file keeps its archive alive after the pack's last other holder let go.
    const x::H<x::fStream> kept = pack->OpenFile(u"data\\b.bin", nullptr);
    pack.Reset();
    EXPECT_EQ(test::ReadAll(*kept), "WORLD!");
}

} // namespace

/*
 * Checks reading files by name through x::file, which asks the packs of x::g_PackManager when that
 * global is set and turns to the disk when it is not, or when the packs fail. The fixture makes a
 * temporary folder current, and UseArchive puts a folder pack and then an archive pack into a new
 * global manager. Two tests store the same bytes loose and archived, so decoding, size bounds and
 * errors must agree for both sources. The others check which names reach the packs, which are
 * refused and what is logged.
 */
#include "base/xDFFPack.h"
#include "base/xException.h"
#include "base/xFile.h"
#include "base/xObjectXml.h"
#include "base/xPackFile.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xml/xXmlDocument.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using test::DffBuilder;

// A pack whose every open fails with a text.
class ThrowingPack : public x::Pack {
public:
    x::H<x::fStream> OpenFile(const std::u16string&, const x::ResourceTypeSettings*) override
    {
        throw x::Exception(u"pack broke", 0, false);
    }
    x::H<x::FileFinder> CreateFinder(const std::u16string&) override { return nullptr; }
    bool HasFile(const std::u16string&) override { return false; }
};

struct PackFileTest : ::testing::Test {
    // Runs before the fixture's members are destroyed, so the global lets go of the manager while
    // the temporary folder is still current, and the next test starts without one.
    void TearDown() override { x::g_PackManager.Reset(); }

    void UseArchive(const DffBuilder& builder)
    {
        // The archive has to be on disk before the pack that names it is used, and the folder pack
        // indexes its stems when it is made.
        dir.Write("a.dff", builder.Build());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::DFFPack(u"a.dff")));
    }

    test::InTempFolder dir;
};

TEST_F(PackFileTest, ReadTextTakesUtf16AfterTheMarkElseAnsi)
{
    // Each label is also the file's name, so it must be a valid one. Texts with zero bytes are
    // given a length, as a plain literal would stop at the first zero. FF FE 41 00 42 decodes as
    // the mark, then 0x0041 for 'A', and the lone 42 is dropped.
    struct Case { const char* what; std::string bytes; std::u16string text; } cases[] = {
        {"utf-16", std::string("\xFF\xFE\x41\x00", 4), u"A"},
        {"utf-16, odd byte left", std::string("\xFF\xFE\x41\x00\x42", 5), u"A"},
        {"mark only", std::string("\xFF\xFE", 2), u""},
        {"ansi", "AB", u"AB"},
        {"ansi to the first zero", std::string("A\0B", 3), u"A"},
        {"code page", "caf\xE9", u"caf\u00E9"},
        {"one byte", "Z", u"Z"},
    };
    DffBuilder archive;
    for (const Case& c : cases)
        archive.File(u"archived\\" + pf::Utf8ToUtf16(c.what), c.bytes);
    // Kept out of the table because no bytes at all is an error, while a mark with nothing after
    // it is a valid empty text.
    archive.File(u"archived\\empty", "");
    UseArchive(archive);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write(c.what, c.bytes);
        EXPECT_EQ(x::file::ReadText(pf::Utf8ToUtf16(c.what)), c.text);
        EXPECT_EQ(x::file::ReadText(u"archived\\" + pf::Utf8ToUtf16(c.what)), c.text);
    }
    dir.Write("empty", std::string());
    for (const char16_t* name : {u"empty", u"archived\\empty"}) {
        SCOPED_TRACE(pf::Utf16ToUtf8(name));
        try {
            x::file::ReadText(name);
            ADD_FAILURE();
        } catch (const x::fStreamException& e) {
            EXPECT_EQ(e.GetKind(), x::fStreamException::endOfFile);
        }
    }
}

TEST_F(PackFileTest, ATextPastItsBoundIsRefusedBeforeItIsRead)
{
    UseArchive(DffBuilder().File(u"archived\\ten", "0123456789"));
    dir.Write("ten", std::string("0123456789"));
    for (const char16_t* name : {u"ten", u"archived\\ten"}) {
        SCOPED_TRACE(pf::Utf16ToUtf8(name));
        // The bound is inclusive: ten bytes pass a limit of 10 and fail a limit of 9.
        EXPECT_EQ(x::file::ReadText(name, 10), u"0123456789");
        try {
            x::file::ReadText(name, 9);
            ADD_FAILURE() << "read";
        } catch (const x::LightException& e) {
            EXPECT_EQ(e.GetText(), u"10 bytes, more than the 9 a file of its kind holds");
        }
    }
}

TEST_F(PackFileTest, AnXmlFilePastItsBoundIsRefused)
{
    // Sparse past the bound: a valid start and nothing but zeros behind it.
    dir.Write("big.xml", std::string("<a/>"));
    std::filesystem::resize_file("big.xml", x::kMaxXmlFileBytes + 1);
    x::xml::Document document;
    try {
        x::ReadXmlFile(u"big.xml", document);
        ADD_FAILURE() << "read";
    } catch (const x::LightException& e) {
        // The bound is 8 * 1024 * 1024 = 8388608 bytes, and the file is one byte longer.
        EXPECT_EQ(e.GetText(), u"8388609 bytes, more than the 8388608 a file of its kind holds");
    }
    // The start of the file is valid XML, so a root name here would mean that parsing had begun
    // before the size was checked.
    EXPECT_TRUE(document.root.name.empty());
}

TEST_F(PackFileTest, OpenReadAsksThePacksThenTheDisk)
{
    dir.Write("disk.txt", std::string("disk"));
    EXPECT_EQ(test::ReadAll(*x::file::OpenRead(u"disk.txt")), "disk");   // no manager yet
    UseArchive(DffBuilder().File(u"data\\in.txt", "archived"));
    std::vector<std::u16string> requested;
    struct Receiver {
        std::vector<std::u16string>* names;
        void Requested(const std::u16string& name) { names->push_back(name); }
    } receiver{&requested};
    x::g_PackManager->fileOpened.Connect(&receiver, &Receiver::Requested);

    // The part up to the semicolon is dropped and sub\.. cancels out, which leaves data\IN.TXT.
    // The letter case survives, and the archive still finds data\in.txt.
    EXPECT_EQ(test::ReadAll(*x::file::OpenRead(u"old;data\\sub\\..\\IN.TXT")), "archived");
    EXPECT_EQ(requested, std::vector<std::u16string>{u"data\\IN.TXT"});   // the normalised name
    try {
        x::file::OpenRead(u"missing.txt");
        FAIL();
    } catch (const x::LightException& e) {
        EXPECT_EQ(e.GetText(), u"Failed to open file missing.txt");
    }
    // The program's own absolute paths (the per-user folder) go straight to the disk.
    requested.clear();
    EXPECT_EQ(test::ReadAll(*x::file::OpenRead(dir.Path(u"disk.txt"))), "disk");
    EXPECT_TRUE(requested.empty());
}

TEST_F(PackFileTest, NamesClimbingOutAreRefusedEvenOnTheDisk)
{
    // Makes game the current folder inside a second temporary one, so ..\secret.txt does exist and
    // only the refusal can make the open fail.
    test::InTempFolder outer("game");
    outer.Write("secret.txt", std::string("s"));
    for (bool withManager : {false, true}) {
        SCOPED_TRACE(withManager);
        if (withManager) {
            x::g_PackManager = new x::PackManager;
            x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        }
        test::LogCapture log;
        try {
            x::file::OpenRead(u"..\\secret.txt");
            ADD_FAILURE();
        } catch (const x::LightException& e) {
            EXPECT_EQ(e.GetText(), u"Failed to open file ..\\secret.txt");
        }
        // One line is expected with the manager too, so a refused name must not be reported again
        // on its way to the disk.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], u"^1Refused file name outside the data folders: '..\\secret.txt'\n");
    }
}

TEST_F(PackFileTest, FailuresInsideThePacksAreLoggedAndTheDiskTried)
{
    dir.Write("f.txt", std::string("disk"));
    x::g_PackManager = new x::PackManager;
    // This is the only pack, so the contents read below can only come from the disk.
    x::g_PackManager->AddPack(x::H<x::Pack>(new ThrowingPack));
    test::LogCapture log;
    EXPECT_EQ(test::ReadAll(*x::file::OpenRead(u"f.txt")), "disk");
    EXPECT_EQ(log.Lines(), std::vector<std::u16string>{u"pack broke\n"});
}

TEST_F(PackFileTest, ExistsLooksInThePacks)
{
    dir.Write("disk.txt", std::string("d"));
    EXPECT_TRUE(x::file::Exists(u"disk.txt"));
    UseArchive(DffBuilder().File(u"archived.txt", "a"));
    EXPECT_TRUE(x::file::Exists(u"archived.txt"));
    // With a manager in place a loose file is found whatever the case of its name.
    EXPECT_TRUE(x::file::Exists(u"DISK.TXT"));
    EXPECT_TRUE(x::file::Exists(dir.Path(u"disk.txt")));
    EXPECT_FALSE(x::file::Exists(u"missing.txt"));
}

} // namespace

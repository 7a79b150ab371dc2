// The log pack: its folder and files from injected process and service roots, two packs
// in one second, the keys that write it, a root that cannot be read.
#include "GameFixture.h"

#include "engine/frame/zoProgram.h"
#include "platform/input/pfKeyCodes.h"
#include "platform/os/pfSystemLists.h"

#include <cstdlib>
#include <fstream>
#include <optional>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using gametest::GameFixture;

// Reads the file back as narrow text, so that the tests can compare it with plain literals. A file
// that is missing or shorter than two bytes, or that does not begin with FF FE, gives the text "no
// byte-order mark", which then shows up in the failed comparison.
std::string ReadUtf16(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 2 || uint8_t(bytes[0]) != 0xFF || uint8_t(bytes[1]) != 0xFE)
        return "no byte-order mark";
    std::string text;
    // Keeps the low byte of each little-endian pair and drops the high one, so the result is right
    // only for characters below 256. The bytes 41 00 0D 00 0A 00 come out as "A\n", because
    // carriage returns are left out. The bound on i + 1 ignores an odd last byte.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        if (bytes[i] != '\r')
            text += bytes[i];
    return text;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // The next search starts one character past the last hit, so overlapping matches count too:
    // "aa" is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class LogPack : public GameFixture {
protected:
    void SetUp() override
    {
        // The packs go to a documents folder of the test's own, never the user's.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        // A variable that is not set is kept as nullopt, apart from one set to an empty text, so
        // that TearDown can unset it again instead of leaving it defined and empty.
        savedConfig_ = config ? std::optional<std::string>(config) : std::nullopt;
        GameFixture::SetUp();
        std::filesystem::create_directories(folder.Native("config"));
        folder.Write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + folder.Native("docs") + "\"\n");
        setenv("XDG_CONFIG_HOME", folder.Native("config").c_str(), 1);
        // The numbered folders sort differently as text (100, 12, 3) and as numbers (3, 12, 100),
        // so the expected list shows which order is used. "self" has a comm file as well, but its
        // name is no number.
        for (const char* sub : {"proc/100", "proc/3", "proc/12", "proc/self", "usr", "etc"})
            std::filesystem::create_directories(folder.Native(sub));
        // The roots are global, so the copy must be taken before they are overwritten below;
        // TearDown puts it back.
        saved_ = pf::GetSystemListRoots();
        folder.Write("proc/100/comm", "velkin\n");
        folder.Write("proc/3/comm", "init\n");
        folder.Write("proc/12/comm", "bash\n");
        folder.Write("proc/self/comm", "not a process\n");
        folder.Write("usr/b.service", "[Unit]\nDescription=Bravo\n");
        folder.Write("usr/a.service", "[Unit]\nDescription=Alpha\n");
        folder.Write("usr/a.timer", "[Unit]\nDescription=Not a service\n");
        // The same unit stands in both folders. The expected list holds "Alpha here", so the later
        // folder wins, and a Description outside [Unit] does not count.
        folder.Write("etc/a.service", "[Service]\nDescription=Not this\n[Unit]\nDescription=Alpha here\n");
        pf::GetSystemListRoots() = {folder.Native("proc"), {folder.Native("usr"), folder.Native("etc")}};
        // Searching backwards from position 0 is a test for a prefix. If the documents folder is
        // not below the test's own, SetUp ends here, before a game is built that could write a
        // pack elsewhere.
        ASSERT_EQ(test::Narrow(program->GetDocumentsFolder()).rfind(folder.Native("docs"), 0), 0u);
        Build();
        // The lambda holds `this`, so it reads `seconds` at each call and not when it is set. tm
        // counts years from 1900 and months from 0, so 126, 11 and 19 mean 19 December 2026.
        game->logPackTime = [this] {
            std::tm t{};
            t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 19, t.tm_hour = 5, t.tm_min = 4, t.tm_sec = seconds;
            return t;
        };
    }
    void TearDown() override
    {
        pf::GetSystemListRoots() = saved_;
        GameFixture::TearDown();
        if (savedConfig_)
            setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::path Pack(int second) const
    {
        char name[64];
        // The second is padded to two digits, so 7 ends the name in "05-04-07"; two blanks stand
        // between date and time.
        std::snprintf(name, sizeof name, "Log pack 2026_12_19  05-04-%02d", second);
        return std::filesystem::path(folder.Native("docs")) / "Test" / name;
    }
    int seconds = 7;

private:
    pf::SystemListRoots saved_;
    std::optional<std::string> savedConfig_;
};

TEST_F(LogPack, WritesTheListsTheDumpAndTheCopies)
{
    game->WriteLogPack();
    const std::filesystem::path pack = Pack(7);
    EXPECT_EQ(ReadUtf16(pack / "processes.dmp"), "////////////////////////// BEGIN DUMP //////////////////////////\n"
                                                 "Services\n"
                                                 "{\n"
                                                 "  a - Alpha here  \n"
                                                 "  b - Bravo  \n"
                                                 "} //Services\n"
                                                 "Processes\n"
                                                 "{\n"
                                                 "  init  \n"
                                                 "  bash  \n"
                                                 "  velkin  \n"
                                                 "} //Processes\n"
                                                 "/////////////////////////// END DUMP ///////////////////////////\n");
    const std::string dump = ReadUtf16(pack / "game.dmp");
    EXPECT_EQ(dump.rfind("////////////////////////// BEGIN DUMP //////////////////////////\nGame\n{\n  GameInfo\n  {\n    Table: -1\n", 0),
              0u)
        << dump;
    EXPECT_NE(dump.find("  Current state\n"), std::string::npos) << dump;
    const std::string end = "} //Game\n/////////////////////////// END DUMP ///////////////////////////\n";
    EXPECT_EQ(dump.substr(dump.size() - end.size()), end);
    EXPECT_TRUE(std::filesystem::exists(pack / "snooker.log"));
    // The copy keeps only the file name, so the path is cut after its last slash or backslash.
    // Without either, npos + 1 wraps to 0 and the whole name is taken.
    const std::u16string runLog = program->runLog.GetFileName();
    EXPECT_TRUE(std::filesystem::exists(pack / test::Narrow(runLog.substr(runLog.find_last_of(u"\\/") + 1))));
    EXPECT_EQ(BoxMessage(), "Log pack was saved to " + test::Narrow(program->GetDocumentsFolder()) +
                             "Log pack 2026_12_19  05-04-07 folder");
}

TEST_F(LogPack, TwoPacksInOneSecondAppendToTheSameFiles)
{
    game->WriteLogPack();
    game->WriteLogPack();
    // A second pack that replaced the files would leave a count of 1 here.
    EXPECT_EQ(Count(ReadUtf16(Pack(7) / "processes.dmp"), "BEGIN DUMP"), 2u);
    EXPECT_EQ(Count(ReadUtf16(Pack(7) / "game.dmp"), "END DUMP"), 2u);
}

TEST_F(LogPack, AListThatCannotBeReadLeavesItsBlockEmpty)
{
    pf::GetSystemListRoots().processes = folder.Native("no such folder");
    pf::GetSystemListRoots().unitFolders = {folder.Native("nor this")};
    game->WriteLogPack();
    EXPECT_EQ(ReadUtf16(Pack(7) / "processes.dmp"), "////////////////////////// BEGIN DUMP //////////////////////////\n"
                                                    "Services\n{\n} //Services\nProcesses\n{\n} //Processes\n"
                                                    "/////////////////////////// END DUMP ///////////////////////////\n");
}

// Each pack takes the next second, so every pack has a folder of its own.
TEST_F(LogPack, OnePackAPressOfLeftCtrlWithRWhateverTheOrder)
{
    game->logPackTime = [this] {
        std::tm t{};
        // The expected folders 7, 8 and 9 hold only if the clock is read once for each pack, as a
        // second reading would skip a number.
        t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 19, t.tm_hour = 5, t.tm_min = 4, t.tm_sec = seconds++;
        return t;
    };
    Press(pf::kKeyRightCtrl);
    Press(pf::kKeyR);
    Frame();
    Frame();
    EXPECT_FALSE(std::filesystem::exists(Pack(7))) << "the right Ctrl is no part of it";
    Release(pf::kKeyRightCtrl);
    // R is still down, so the left Ctrl alone completes the pair.
    Press(pf::kKeyLeftCtrl);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_TRUE(std::filesystem::exists(Pack(7)));
    EXPECT_FALSE(std::filesystem::exists(Pack(8))) << "held, the keys write one pack";
    game->GetMessageBox()->Close();
    // Only R goes up and down again while Ctrl stays held, and that is enough for a new pack.
    Release(pf::kKeyR);
    Frame();
    Press(pf::kKeyR);
    Frame();
    EXPECT_TRUE(std::filesystem::exists(Pack(8)));
    Release(pf::kKeyLeftCtrl);
    Release(pf::kKeyR);
    Frame();
    Press(pf::kKeyR);
    Frame();
    Press(pf::kKeyLeftCtrl);
    Frame();
    EXPECT_TRUE(std::filesystem::exists(Pack(9))) << "R first, then Ctrl";
    // A fourth pack would have taken second 10.
    EXPECT_FALSE(std::filesystem::exists(Pack(10)));
}

} // namespace

#endif

// The local online session as the script starts it for a person: the game server and two
// velkins under a private X server, each velkin a real copy in a folder of its own with
// its own user folders; everything they write lands in those folders and nothing in the
// installation the script copied.
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Every file and folder under the folder with its size and modification time.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        if (lstat(e.path().c_str(), &st) != 0)
            continue;
        entries[fs::relative(e.path(), folder).string()] =
            std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
    return entries;
}

std::string Text(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PlayLocal, TwoPlayersRunFromTheirOwnCopiesAndNothingIsWrittenIntoTheInstallation)
{
    const char* source = std::getenv("VK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    test::XvfbDisplay display(640, 480);
    if (!display.Running())
        GTEST_SKIP() << "no X server: " << display.Error();
    // The build's bin/ is shared with the tests that run beside this one: the script gets
    // an installation of its own, copied from it, to keep unchanged.
    test::TempFolder folder;
    const fs::path bin = fs::path(folder.Native()) / "installation";
    fs::copy(fs::path(VK_GAMESERVER).parent_path(), bin, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const std::map<std::string, std::string> before = Snapshot(bin);
    const fs::path session = fs::path(folder.Native()) / "session";
    const uint16_t port = test::UnusedLoopbackPort();
    test::ChildProcess script;
    ASSERT_TRUE(script.Start({"/usr/bin/env", "DISPLAY=" + display.Name(), "LIBGL_ALWAYS_SOFTWARE=1", "LP_NUM_THREADS=0",
                              "ALSOFT_DRIVERS=null", "/bin/bash", std::string(source) + "/tools/gameserver/play_local.sh",
                              "-n", "2", "-b", bin.string(), "-d", session.string(), "-p", std::to_string(port)}));
    // Both velkins write their game log into their own copy once they run.
    const auto running = [&](int k) {
        return Text(session / ("player" + std::to_string(k)) / "app" / "snooker.log").size() > 0;
    };
    EXPECT_TRUE(test::WaitUntil([&] { return running(1) && running(2); }, std::chrono::seconds(180),
                                std::chrono::milliseconds(100)))
        << Text(session / "player1" / "output.txt") << Text(session / "player2" / "output.txt");
    EXPECT_TRUE(test::ChildProcess::WaitAccepting(port, 10000));
    script.Stop();

    // The server's log and the accounts in the session, a player's files in its folders.
    EXPECT_NE(Text(session / "gameserver.log").find("listening on 127.0.0.1:" + std::to_string(port)), std::string::npos);
    const std::string accounts = Text(session / "accounts.txt");
    EXPECT_EQ(accounts.rfind("player1,", 0), 0u) << accounts;
    EXPECT_NE(accounts.find("\nplayer2,"), std::string::npos) << accounts;
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        const fs::path p = session / ("player" + std::to_string(k));
        // A real copy, not a link into the installation.
        EXPECT_FALSE(fs::is_symlink(p / "app" / "velkin"));
        EXPECT_NE(fs::canonical(p / "app" / "velkin"), fs::canonical(bin / "velkin"));
        // velkin wrote its settings back there, in UTF-16, the port among them.
        std::string settings = Text(p / "home/.local/share/Snooker/game.cfg");
        std::erase(settings, '\0');
        EXPECT_NE(settings.find("net:port = \"" + std::to_string(port) + "\";"), std::string::npos) << settings;
    }
    EXPECT_EQ(Snapshot(bin), before) << "something was written into " << bin;
}

} // namespace

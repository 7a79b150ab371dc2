// The real quenlo, started as the player starts it, in a copy of an installation.
#include "updater/update_worker.h"

#include "platform/os/pfProcess.h"
#include "tests/support/FtpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UpdaterInstall.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

using namespace updater;

namespace fs = std::filesystem;

class QuenloProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy_file(QUENLO_PROGRAM, std::filesystem::path(install_.Native()) / "quenlo");
        test::WriteStandInClient(std::filesystem::path(install_.Native()) / "velkin");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }

    // The server starts before the settings file is written, because the settings need the port
    // that the running server reports.
    void Serve(const test::UpdateListBuilder& list, test::FtpServerOptions options = {})
    {
        test::WriteBytes(std::filesystem::path(serverRoot_.Native()) / "list.dat", list.Bytes());
        server_ = std::make_unique<test::FtpServer>(std::filesystem::path(serverRoot_.Native()), options);
        ASSERT_TRUE(server_->Running()) << server_->Error();
        test::WriteServerSettings(std::filesystem::path(install_.Native()) / "updateserver.xml", "127.0.0.1:" + std::to_string(server_->Port()),
                                  server_->Options().user, server_->Options().password, "");
    }

    // Returns without waiting, so a test can act on the running process. Callers take only a
    // positive value as a started process.
    int StartQuenlo(const char* answers)
    {
        // The answers travel in the environment, so they must be set before the start. They are
        // removed afterwards so that later processes do not inherit them.
        setenv(pf::kMessageBoxAnswersVariable, answers, 1);
        test::CurrentFolder inside(std::filesystem::path(install_.Native()));
        std::string error;
        int pid = -1;
        EXPECT_TRUE(pf::StartProcess((std::filesystem::path(install_.Native()) / "quenlo").u16string(), {}, error, &pid)) << error;
        unsetenv(pf::kMessageBoxAnswersVariable);
        return pid;
    }

    int RunQuenlo(const char* answers)
    {
        const int pid = StartQuenlo(answers);
        return pid > 0 ? pf::WaitForProcess(pid) : -1;
    }

    // A run whose standard error output (the updater's messages) ends up in `errors`.
    int RunQuenloInto(const char* answers, std::string& errors)
    {
        const std::string path = output_.Native("stderr.txt");
        std::fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The child inherits descriptor 2 as it stands at the start, so the file is put there
        // first. Once StartQuenlo returns, the test gets its own standard error back while the
        // child keeps writing to the file.
        dup2(file, STDERR_FILENO);
        close(file);
        const int pid = StartQuenlo(answers);
        dup2(saved, STDERR_FILENO);
        close(saved);
        const int code = pid > 0 ? pf::WaitForProcess(pid) : -1;
        errors = test::ReadBytes(path);
        return code;
    }

    test::TempFolder output_;
    test::TempFolder install_;
    test::TempFolder serverRoot_;
    // Declared last and so destroyed first, before the folder it serves.
    std::unique_ptr<test::FtpServer> server_;
};

TEST_F(QuenloProcess, CurrentInstallationStartsTheClientUpToDate)
{
    // The local file already has the listed content, so nothing needs downloading; the server is
    // not even given a data/game.dat.
    test::WriteBytes(std::filesystem::path(install_.Native()) / "game.dat", "game");
    Serve(test::UpdateListBuilder().Add(u"game.dat", "game"));
    EXPECT_EQ(RunQuenlo(""), 0);
    std::vector<std::string> arguments;
    ASSERT_TRUE(test::WaitForClientArguments(std::filesystem::path(install_.Native()), arguments));
    EXPECT_EQ(arguments, std::vector<std::string>{"/__up2date__"});
    EXPECT_FALSE(fs::exists(std::filesystem::path(install_.Native()) / "engine" / "settings.xml"));
}

TEST_F(QuenloProcess, ReplacesItsOwnExecutable)
{
    // This differs from the program SetUp copied in, so the updater has to replace the very file
    // it was started from.
    const std::string fresh = "#!/bin/sh\necho the next updater\n";
    test::WriteBytes(std::filesystem::path(serverRoot_.Native()) / "data" / "quenlo", fresh);
    Serve(test::UpdateListBuilder().Add(u"quenlo", fresh));
    EXPECT_EQ(RunQuenlo("yes"), 0);
    std::vector<std::string> arguments;
    ASSERT_TRUE(test::WaitForClientArguments(std::filesystem::path(install_.Native()), arguments));
    EXPECT_EQ(arguments, std::vector<std::string>{"/__up2date__"});
    EXPECT_EQ(test::ReadBytes(std::filesystem::path(install_.Native()) / "quenlo"), fresh);
    EXPECT_FALSE(fs::exists(std::filesystem::path(install_.Native()) / "quenlo_new"));
    EXPECT_EQ(test::FilesNamedLike(std::filesystem::path(install_.Native()), ".part-").size(), 0u);
}

TEST_F(QuenloProcess, TerminatedDuringADownloadLeavesNothingBehind)
{
    const fs::path install(install_.Native());
    std::string movie(4u << 20, '\0');
    for (size_t i = 0; i < movie.size(); ++i)
        movie[i] = static_cast<char>((i * 131 + (i >> 11)) & 0xFF);
    test::WriteBytes(std::filesystem::path(serverRoot_.Native()) / "data" / "intro.bik", movie);
    test::WriteBytes(install / "intro.bik", "old movie");
    test::FtpServerOptions slow;
    // 4 MiB at 1 MiB per second take about four seconds, long enough for the 20 ms poll below to
    // see the temporary file before the download ends.
    slow.throttleBytesPerSecond = 1 << 20;
    Serve(test::UpdateListBuilder().Add(u"intro.bik", movie), slow);

    const int pid = StartQuenlo("yes");
    ASSERT_GT(pid, 0);
    // SIGTERM once the movie is being written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (test::FilesNamedLike(install, "intro.bik.part-").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(test::FilesNamedLike(install, "intro.bik.part-").empty()) << "the download never started";
    kill(pid, SIGTERM);
    const auto sent = std::chrono::steady_clock::now();
    // 128 + 15 = 143, the shell's convention for a program ended by SIGTERM.
    EXPECT_EQ(pf::WaitForProcess(pid), 128 + SIGTERM);
    // The limit is about half of what the whole download needs, so quenlo has to break off the
    // transfer rather than finish the movie first.
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(2));
    EXPECT_EQ(test::FilesNamedLike(install, ".part-").size(), 0u);
    EXPECT_EQ(test::ReadBytes(install / "intro.bik"), "old movie");
    std::vector<std::string> arguments;
    EXPECT_FALSE(test::WaitForClientArguments(install, arguments, std::chrono::milliseconds(300)))
        << "the client was started";
}

TEST_F(QuenloProcess, ADeeplyNestedPathIsRefusedBeforeAnyFolderIsMade)
{
    // 2,000 nested folders within the path field's 8,192 bytes.
    std::u16string path;
    // Each folder takes two UTF-16 units, so the path has 2,000 * 4 + 2 = 8,002 bytes. The length
    // limit lets it through, and the level limit must refuse it: 2,000 folders and the file make
    // 2,001 levels.
    for (int i = 0; i < 2000; ++i)
        path += u"d\\";
    Serve(test::UpdateListBuilder().Add(path + u"f", "x"));
    std::string errors;
    EXPECT_EQ(RunQuenloInto("no", errors), 0);
    EXPECT_NE(errors.find("has a path of 2001 levels, more than the limit of 32"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(std::filesystem::path(install_.Native()) / "d"));
}

TEST_F(QuenloProcess, NamesFromTheServerCannotStartALineOfTheirOwn)
{
    // The file is not on the server: the line that says so names it.
    Serve(test::UpdateListBuilder().Add(u"evil\r\nquenlo forged line\x1b[2J.txt", "x"));
    std::string errors;
    EXPECT_EQ(RunQuenloInto("yes,no", errors), 0);
    // CR, LF and ESC must come out as visible escapes. Written raw, the LF would begin a new line
    // with "quenlo forged line", and ESC[2J would clear a terminal.
    EXPECT_NE(errors.find("evil\\r\\nquenlo forged line\\x1B[2J.txt"), std::string::npos) << errors;
    // Every line that names the file is one of the updater's own, whole.
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("forged") == std::string::npos)
            continue;
        // rfind from position 0 matches only at the start of the line. The forged text has no
        // colon after "quenlo", so a line begun by it fails here.
        EXPECT_EQ(line.rfind("quenlo: ", 0), 0u) << line;
        // getline splits at LF only, so a raw CR would still be inside the line.
        EXPECT_EQ(line.find_first_of("\r\x1b"), std::string::npos) << line;
    }
}

} // namespace

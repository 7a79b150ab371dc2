// The real quenlo, started as the player starts it, in a copy of an installation.
#include "updater/update_worker.h"

#include "platform/os/pfProcess.h"
#include "tests/support/FtpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UpdaterInstall.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;

class QuenloProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy_file(QUENLO_PROGRAM, std::filesystem::path(install_.Native()) / "quenlo");
        test::WriteStandInClient(std::filesystem::path(install_.Native()) / "velkin");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }

    void Serve(const test::UpdateListBuilder& list)
    {
        test::WriteBytes(std::filesystem::path(serverRoot_.Native()) / "list.dat", list.Bytes());
        server_ = std::make_unique<test::FtpServer>(std::filesystem::path(serverRoot_.Native()));
        ASSERT_TRUE(server_->Running()) << server_->Error();
        test::WriteServerSettings(std::filesystem::path(install_.Native()) / "updateserver.xml", "127.0.0.1:" + std::to_string(server_->Port()),
                                  server_->Options().user, server_->Options().password, "");
    }

    int RunQuenlo(const char* answers)
    {
        setenv(pf::kMessageBoxAnswersVariable, answers, 1);
        test::CurrentFolder inside(std::filesystem::path(install_.Native()));
        std::string error;
        int pid = -1;
        EXPECT_TRUE(pf::StartProcess((std::filesystem::path(install_.Native()) / "quenlo").u16string(), {}, error, &pid)) << error;
        const int rc = pid > 0 ? pf::WaitForProcess(pid) : -1;
        unsetenv(pf::kMessageBoxAnswersVariable);
        return rc;
    }

    test::TempFolder install_;
    test::TempFolder serverRoot_;
    std::unique_ptr<test::FtpServer> server_;
};

TEST_F(QuenloProcess, CurrentInstallationStartsTheClientUpToDate)
{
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

} // namespace

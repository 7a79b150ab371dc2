// The real quenlo, started as the player starts it, in a copy of an installation.
#include "updater/update_worker.h"

#include "platform/os/pfProcess.h"
#include "tests/support/FtpServer.h"
#include "tests/support/UpdaterInstall.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;

class QuenloProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy_file(QUENLO_PROGRAM, install_.Path() / "quenlo");
        test::WriteStandInClient(install_.Path() / "velkin");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }

    void Serve(const test::UpdateListBuilder& list)
    {
        test::WriteBytes(serverRoot_.Path() / "list.dat", list.Bytes());
        server_ = std::make_unique<test::FtpServer>(serverRoot_.Path());
        ASSERT_TRUE(server_->Running()) << server_->Error();
        test::WriteServerSettings(install_.Path() / "updateserver.xml", "127.0.0.1:" + std::to_string(server_->Port()),
                                  server_->Options().user, server_->Options().password, "");
    }

    int RunQuenlo(const char* answers)
    {
        setenv(pf::kMessageBoxAnswersVariable, answers, 1);
        test::CurrentFolder inside(install_.Path());
        std::string error;
        int pid = -1;
        EXPECT_TRUE(pf::StartProcess((install_.Path() / "quenlo").u16string(), {}, error, &pid)) << error;
        const int rc = pid > 0 ? pf::WaitForProcess(pid) : -1;
        unsetenv(pf::kMessageBoxAnswersVariable);
        return rc;
    }

    test::ScratchFolder install_{"vk-quenlo"};
    test::ScratchFolder serverRoot_{"vk-server"};
    std::unique_ptr<test::FtpServer> server_;
};

TEST_F(QuenloProcess, CurrentInstallationStartsTheClientUpToDate)
{
    test::WriteBytes(install_.Path() / "game.dat", "game");
    Serve(test::UpdateListBuilder().Add(u"game.dat", "game"));
    EXPECT_EQ(RunQuenlo(""), 0);
    std::vector<std::string> arguments;
    ASSERT_TRUE(test::WaitForClientArguments(install_.Path(), arguments));
    EXPECT_EQ(arguments, std::vector<std::string>{"/__up2date__"});
}

TEST_F(QuenloProcess, ReplacesItsOwnExecutable)
{
    const std::string fresh = "#!/bin/sh\necho the next updater\n";
    test::WriteBytes(serverRoot_.Path() / "data" / "quenlo", fresh);
    Serve(test::UpdateListBuilder().Add(u"quenlo", fresh));
    EXPECT_EQ(RunQuenlo("yes"), 0);
    std::vector<std::string> arguments;
    ASSERT_TRUE(test::WaitForClientArguments(install_.Path(), arguments));
    EXPECT_EQ(arguments, std::vector<std::string>{"/__up2date__"});
    EXPECT_EQ(test::ReadBytes(install_.Path() / "quenlo"), fresh);
    EXPECT_FALSE(fs::exists(install_.Path() / "quenlo_new"));
    EXPECT_EQ(test::FilesNamedLike(install_.Path(), ".part-").size(), 0u);
}

} // namespace

/*
 * Starts a small shell script as a child process and checks what reached it. The script writes its
 * arguments to a file and exits with 7, so a test must wait for the process before it reads the
 * file.
 */
#include "platform/os/pfProcess.h"

#include "platform/os/pfUtf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array, not a
        // pointer to a literal.
        char pattern[] = "/tmp/vk-process-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder_ = pattern;
        // The stand-in writes each argument on a line of its own.
        program_ = folder_ / "stand in";
        // The stream is a temporary and closes at the end of the statement, so the script is
        // complete before it is made executable and run.
        std::ofstream(program_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                        (folder_ / "args.txt").string() + "\"\nexit 7\n";
        chmod(program_.c_str(), 0755);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Recorded()
    {
        std::ifstream in(folder_ / "args.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder_;
    fs::path program_;
};

TEST_F(ProcessTest, ArgumentsArriveAsTheyStand)
{
    std::string error;
    int pid = -1;
    // A shell in between would expand $HOME, split at the semicolon and break up the two words.
    // The last argument must arrive as the UTF-8 bytes C3 A9.
    ASSERT_TRUE(pf::StartProcess(program_.u16string(), {u"/__up2date__", u"two words", u"$HOME; rm -rf x", u"\u00e9"},
                                 error, &pid))
        << error;
    EXPECT_EQ(pf::WaitForProcess(pid), 7);
    EXPECT_EQ(Recorded(), "/__up2date__\ntwo words\n$HOME; rm -rf x\n\xc3\xa9\n");
}

TEST_F(ProcessTest, OnlyAbsolutePathsOfExistingPrograms)
{
    std::string error;
    // The name of the program alone is refused, and the message has to say why.
    EXPECT_FALSE(pf::StartProcess(u"stand in", {}, error));
    EXPECT_NE(error.find("absolute"), std::string::npos);
    error.clear();
    EXPECT_FALSE(pf::StartProcess((folder_ / "missing").u16string(), {}, error));
    EXPECT_FALSE(error.empty());
}

TEST(Process, ExecutablePath)
{
    const std::string path = pf::Utf16ToUtf8(pf::GetExecutablePath());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    // This is the name of the test binary, so it has to change along with the build target.
    EXPECT_EQ(fs::path(path).filename(), "test_platform_os");
}

} // namespace

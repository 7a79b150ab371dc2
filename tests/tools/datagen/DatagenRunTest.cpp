// The data generator as the build runs it: into a copy of data/, the same bytes from
// every run, and the files the table's folder needs beside the hand-written ones.
#include "tests/support/ChildProcess.h"
#include "tests/tools/datagen/DataRootFixture.h"
#include "tools/datagen/generated_file.h"

#include <gtest/gtest.h>

namespace {

using datatest::FilesUnder;
using datatest::GeneratedRoot;

// Paths are relative to the data root with '/'. The test checks only that each one exists, so a
// hand-written entry fails when the copy of data/ lacks it, a generated one when the program did
// not write it.
const char* const kTableFiles[] = {
    // generated
    "SnookerTable/scene.sff", "SnookerTable/Balls_LineUp.SFF", "scene/scene.sff", "SnookerTable/cloth.png",
    "SnookerTable/lightmap.png", "SnookerTable/wood.png", "SnookerTable/cushion.png", "SnookerTable/shadow.png",
    "SnookerTable/ball_white.png", "SnookerTable/ball_red.png", "SnookerTable/ball_yellow.png",
    "SnookerTable/ball_green.png", "SnookerTable/ball_brown.png", "SnookerTable/ball_blue.png",
    "SnookerTable/ball_pink.png", "SnookerTable/ball_black.png", "SnookerTable/table.xml",
    "SnookerTable/def_ball_pos", "SnookerTable/soundParam.xml", "SnookerTable/Cameraman.xml",
    // hand-written
    "SnookerTable/diffuse_lm_snooker.fx", "SnookerTable/diffuse_gloss_add_ver2.fx", "SnookerTable/wood.fx",
    "SnookerTable/cushion.fx", "SnookerTable/shadow.fx", "SnookerTable/ghost.fx", "SnookerTable/pointer.fx",
    "SnookerTable/cue.fx", "SnookerTable/BindSurfaces.xml", "textures/SurfaceProperties.xml",
};

TEST(DatagenRun, TwoRunsWriteTheSameBytesAndEveryTableFile)
{
    GeneratedRoot first, second;
    ASSERT_TRUE(first.ran) << first.error;
    ASSERT_TRUE(second.ran) << second.error;
    const std::vector<std::string> names = FilesUnder(first.Native());
    // The loop below walks the first run's names only, so a file that just the second run wrote
    // has to be caught here. Both lists come sorted, so the order in which the folders are read
    // does not matter.
    ASSERT_EQ(names, FilesUnder(second.Native())) << "the same files";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(first.Folder().Read(name), second.Folder().Read(name));
    }
    for (const char* name : kTableFiles)
        EXPECT_TRUE(first.Folder().Exists(name)) << name;

    // What the program wrote is what the makers give (the fuzz seeds and the suites use
    // the makers directly).
    const std::vector<datagen::GeneratedFile> made = datagen::MakeAllFiles();
    // With an empty list the loop would pass without comparing anything.
    ASSERT_FALSE(made.empty());
    for (const datagen::GeneratedFile& file : made) {
        std::string name = x::ToNarrow(file.name);
        // Makers may separate folders with a backslash: SnookerTable\cloth.png becomes
        // SnookerTable/cloth.png, the form the root is read by.
        std::replace(name.begin(), name.end(), '\\', '/');
        SCOPED_TRACE(name);
        EXPECT_FALSE(file.bytes.empty());
        EXPECT_EQ(first.Folder().Read(name), file.bytes);
    }
}

TEST(DatagenRun, AnUnwritableRootFailsWithTheReason)
{
    test::TempFolder folder;
    // A regular file stands where the root folder should be, so nothing can be created beneath it,
    // whatever the user's permissions.
    folder.Write("blocked", "a file where the table's folder would go");
    std::string error;
    // RunDatagen reports only the exit status, so the message needs a run of its own, with stderr
    // joined to the captured output.
    const std::string command = "'" VK_DATAGEN "' '" + folder.Native("blocked") + "' 2>&1";
    const std::string printed = test::CommandOutput(command);
    EXPECT_NE(printed.find("datagen: "), std::string::npos) << printed;
    // The working folder must exist: a failing cd would also give false, without the generator
    // having run.
    EXPECT_FALSE(datatest::RunDatagen(folder.Native("blocked"), folder.Native(), error));
}

} // namespace

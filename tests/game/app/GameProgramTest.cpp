// The game program's command-line words: which member each one sets, and which change
// nothing; the file names stay inside the per-user folder.
#include "game/app/program/game_program.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(GameProgramWords, EachWordSetsItsMemberAndTheRestChangeNothing)
{
    test::TempFolder home;
    test::ScopedEnv data("XDG_DATA_HOME", home.Native());
    const std::u16string kCfg = u"game.cfg", kLastCmd = u"last_cmd.lst";
    struct Case {
        std::vector<std::u16string> words;
        std::u16string cfg, lastCmd;
        std::vector<std::u16string> lines;
        bool videoOptions, upToDate, windowed;
    } cases[] = {
        {{}, kCfg, kLastCmd, {}, false, false, false},
        {{u"/config"}, kCfg, kLastCmd, {}, true, false, false},
        {{u"/__up2date__"}, kCfg, kLastCmd, {}, false, true, false},
        {{u"/debug"}, kCfg, kLastCmd, {}, false, false, true},
        {{u"/cheats", u"/xyz", u"/xyz=1", u""}, kCfg, kLastCmd, {}, false, false, false},
        {{u"Quit();", u"snd:volume = 0.5;"}, kCfg, kLastCmd, {u"Quit();", u"snd:volume = 0.5;"}, false, false, false},
        // An assignment goes to the options, which ignore it, and to the script lines.
        {{u"a=b"}, kCfg, kLastCmd, {u"a=b"}, false, false, false},
        {{u"/cfg=other.cfg", u"/lastCmd=sub\\history.lst"}, u"other.cfg", u"sub\\history.lst", {}, false, false, false},
        // Names that reach out of the per-user folder are refused.
        {{u"/cfg=../x", u"/lastCmd=/etc/passwd"}, kCfg, kLastCmd, {}, false, false, false},
        {{u"/cfg=C:\\game.cfg", u"/lastCmd=logs\\..\\..\\x"}, kCfg, kLastCmd, {}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words.size()) + " words, the first " +
                     (c.words.empty() ? std::string() : testing::PrintToString(c.words[0])));
        x::H<g::GameProgram> program = new g::GameProgram;
        for (const std::u16string& word : c.words)
            program->Switch(word);
        EXPECT_EQ(program->cfgFileName, c.cfg);
        EXPECT_EQ(program->lastCmdFileName, c.lastCmd);
        EXPECT_EQ(program->scriptLines, c.lines);
        EXPECT_EQ(program->showVideoOptions, c.videoOptions);
        EXPECT_EQ(program->upToDate, c.upToDate);
        EXPECT_EQ(program->windowed, c.windowed);
        EXPECT_TRUE(program->saveConsoleState);
        EXPECT_EQ(program->GetBackgroundFps(), 5u);
        zo::SetProgram(nullptr);
    }
}

} // namespace

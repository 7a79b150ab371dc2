/*
 * Checks the message boxes that answer from a prepared list instead of asking a user. The list is
 * given directly, parsed from a text, or taken from an environment variable; each question uses up
 * one answer and is recorded with its caption, text, buttons and answer.
 */
#include "platform/os/pfMessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using pf::MessageBoxAnswer;

TEST(ScriptedMessageBoxes, AnswersInOrderThenNone)
{
    pf::ScriptedMessageBoxes boxes({MessageBoxAnswer::Yes, MessageBoxAnswer::No});
    EXPECT_EQ(boxes.Ask(u"Caption", u"first?", pf::MessageBoxButtons::YesNo, pf::MessageBoxIcon::Information),
              MessageBoxAnswer::Yes);
    EXPECT_EQ(boxes.Ask(u"Caption", u"second?", pf::MessageBoxButtons::YesNo, pf::MessageBoxIcon::Information),
              MessageBoxAnswer::No);
    // The list held two answers, so the third question gets None; it is still recorded below.
    EXPECT_EQ(boxes.Ask(u"Caption", u"third", pf::MessageBoxButtons::Ok, pf::MessageBoxIcon::Error),
              MessageBoxAnswer::None);
    const auto asked = boxes.Asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].text, u"first?");
    EXPECT_EQ(asked[1].answer, MessageBoxAnswer::No);
    EXPECT_EQ(asked[2].caption, u"Caption");
    EXPECT_EQ(asked[2].buttons, pf::MessageBoxButtons::Ok);
}

TEST(ScriptedMessageBoxes, AnswerLists)
{
    // Case and spaces around a comma do not matter, but one empty or unknown item refuses the
    // whole text.
    struct Case {
        const char* text;
        bool ok;
        std::vector<MessageBoxAnswer> answers;
    } cases[] = {
        {"", true, {}},
        {"yes", true, {MessageBoxAnswer::Yes}},
        {"Yes, no ,OK", true, {MessageBoxAnswer::Yes, MessageBoxAnswer::No, MessageBoxAnswer::Ok}},
        {"yes,,no", false, {}},
        {"maybe", false, {}},
        {"yes,", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<MessageBoxAnswer> answers;
        EXPECT_EQ(pf::ParseMessageBoxAnswers(c.text, answers), c.ok);
        // What a refused text leaves in answers is not laid down here.
        if (c.ok) {
            EXPECT_EQ(answers, c.answers);
        }
    }
}

TEST(ScriptedMessageBoxes, FromEnvironment)
{
    std::string error;
    // Removed first, so a value from the calling shell cannot decide the result.
    unsetenv(pf::kMessageBoxAnswersVariable);
    EXPECT_FALSE(pf::MakeScriptedMessageBoxesFromEnvironment(error));

    setenv(pf::kMessageBoxAnswersVariable, "no", 1);
    auto boxes = pf::MakeScriptedMessageBoxesFromEnvironment(error);
    ASSERT_TRUE(boxes);
    EXPECT_EQ(boxes->Ask(u"c", u"t", pf::MessageBoxButtons::YesNo, pf::MessageBoxIcon::Information),
              MessageBoxAnswer::No);

    setenv(pf::kMessageBoxAnswersVariable, "sure", 1);
    EXPECT_FALSE(pf::MakeScriptedMessageBoxesFromEnvironment(error));
    // The message must quote the word that was not understood.
    EXPECT_NE(error.find("sure"), std::string::npos);
    unsetenv(pf::kMessageBoxAnswersVariable);
}

} // namespace

// An options screen as a person works it, through the layout host under Xvfb: the check
// box and the value chooser change their console variables when clicked, and the action
// button, given Return and then F, binds F; frames compared with committed pictures.
#include "LayoutHostFrames.h"

namespace {

using namespace test;

class OptionsHost : public LayoutHostFrames {
protected:
    // The variable once it reads the text, or what it read last.
    std::string VarBecomes(const std::string& name, const std::string& text)
    {
        const std::string line = AnswerBecomes([&] {
            host.Send("var " + name);
            return host.WaitFor("var ");
        }, "var " + text);
        return line.size() > 4 ? line.substr(4) : std::string();
    }
};

TEST_F(OptionsHost, ClicksChangeTheVariablesAndTheActionButtonBindsTheNextKey)
{
    Open({"options.xml"}, true);
    if (HasFatalFailure())
        return;
    host.Send("bind 40 flag");
    host.Send("bind 41 quality");
    host.Send("bind 43 name");
    MouseTo(600, 460);
    EXPECT_EQ(VarBecomes("quality", "low"), "low");
    Settle();
    EXPECT_TRUE(MatchesPicture(Shot("start.png"), "options_start.png"));

    ClickAt(60, 60);
    EXPECT_EQ(VarBecomes("flag", "true"), "true");
    ClickAt(60, 140);
    EXPECT_EQ(VarBecomes("quality", "mid"), "mid");
    EXPECT_EQ(FocusBecomes("box"), "box") << "the chooser took no focus from its click";

    // The first click focuses the button; Return starts the wait, F is bound.
    ClickAt(100, 220);
    EXPECT_EQ(FocusBecomes("action"), "action");
    Shell("xdotool key Return");
    Settle();
    Shell("xdotool key f");
    EXPECT_EQ(VarBecomes("key.F", "maxFPS = 30.0;"), "maxFPS = 30.0;");
    Settle();
    EXPECT_TRUE(MatchesPicture(Shot("bound.png"), "options_bound.png"));
    EXPECT_EQ(host.Quit(), 0);
}

} // namespace

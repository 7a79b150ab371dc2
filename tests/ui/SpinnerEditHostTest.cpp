// A number field made from a layout, worked as a person works it through the layout host
// under Xvfb: its spinner takes the clicks and the edit shows the new value.
#include "LayoutHostFrames.h"

namespace {

using namespace test;

class SpinnerEditHost : public LayoutHostFrames {};

// Virtual units are twice the host window's pixels; the spinner spans (102, 20) to
// (122, 60), its upper half steps up and its lower half down.
TEST_F(SpinnerEditHost, ALayoutsNumberFieldTakesTheSpinnersClicks)
{
    Open({"spinneredit.xml"});
    if (HasFatalFailure())
        return;
    MouseTo(600, 460);
    Settle();
    EXPECT_EQ(Get(4, "string"), "0.000000");

    ClickAt(112, 28);
    EXPECT_EQ(GetBecomes(4, "string", "1.000000"), "1.000000");
    // From a value of its own, a step is a hundredth of it.
    ClickAt(112, 52);
    EXPECT_EQ(GetBecomes(4, "string", "0.990000"), "0.990000");
    EXPECT_EQ(host.Quit(), 0);
}

} // namespace

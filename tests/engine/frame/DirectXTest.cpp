/*
 * Pins down what callers of the DirectX error and start-up helpers rely on: the result texts, what
 * an exception holds, the order in which ids are reused and the box for an absent graphics layer.
 * VerifyDX stores a result as the last one of the whole process and, on failure, raises it as a
 * DXException. The message boxes and the graphics probe are process-wide too, so the test that
 * sets them puts them back to null before an assertion can end it early.
 */
#include "base/xStr.h"
#include "engine/frame/zoCheckDirectX.h"
#include "engine/frame/zoDXException.h"
#include "engine/frame/zoIdManager.h"
#include "engine/frame/zoMessageBoxes.h"
#include "tests/support/TestProgram.h"
#include "FrameTestSupport.h"

#include <gtest/gtest.h>


namespace {

using frametest::Narrow;

// A result without a known name, such as 0x88760999, is printed as its own number, so the value is
// not lost from the text.
TEST(HResultText, NamesAndDescriptionsOfTheStandInsResults)
{
    struct Case {
        pf::HResult hr;
        const char* text;
    } cases[] = {
        {pf::S_OK, "HRESULT: S_OK; Description: The operation completed successfully"},
        {pf::D3DERR_DEVICELOST, "HRESULT: D3DERR_DEVICELOST; Description: Device lost"},
        {pf::D3DERR_INVALIDCALL, "HRESULT: D3DERR_INVALIDCALL; Description: Invalid call"},
        {pf::E_OUTOFMEMORY, "HRESULT: E_OUTOFMEMORY; Description: Ran out of memory"},
        // DirectSound's invalid parameter is the general one.
        {pf::DSERR_INVALIDPARAM, "HRESULT: E_INVALIDARG; Description: An invalid parameter was passed to the returning function"},
        {pf::DSERR_BUFFERLOST, "HRESULT: DSERR_BUFFERLOST; Description: The buffer memory has been lost, and must be restored"},
        {pf::DIERR_NOTACQUIRED, "HRESULT: DIERR_NOTACQUIRED; Description: The operation cannot be performed unless the device is acquired"},
        {pf::MakeResult(0x88760999), "HRESULT: 0x88760999; Description: Unknown result"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Narrow(zo::GetHResultText(c.hr)), c.text);
    }
}

// The values are compared as unsigned bits, since failures have the top bit set. S_FALSE and
// D3DOK_NOAUTOGEN are successes that differ from S_OK, so code that compares with S_OK would take
// them for errors; SUCCEEDED looks at the sign alone.
TEST(HResultText, TheNumbersCallersTestFor)
{
    EXPECT_EQ(static_cast<uint32_t>(pf::D3DERR_DRIVERINTERNALERROR), 0x88760827u);
    EXPECT_EQ(static_cast<uint32_t>(pf::D3DERR_DEVICENOTRESET), 0x88760869u);
    EXPECT_EQ(static_cast<uint32_t>(pf::D3DERR_OUTOFVIDEOMEMORY), 0x8876017Cu);
    EXPECT_EQ(static_cast<uint32_t>(pf::DIERR_INPUTLOST), 0x8007001Eu);
    EXPECT_EQ(static_cast<uint32_t>(pf::E_FAIL), 0x80004005u);
    EXPECT_TRUE(pf::SUCCEEDED(pf::S_FALSE));
    EXPECT_TRUE(pf::SUCCEEDED(pf::D3DOK_NOAUTOGEN));
    EXPECT_TRUE(pf::FAILED(pf::D3DERR_DEVICELOST));
    EXPECT_FALSE(pf::FAILED(pf::S_OK));
}

TEST(DXException, TextHoldsTheResultAndTheCodeIsKept)
{
    // The place text ends in a line break and the exception appends a space and the bracketed
    // result, which is why the second line starts with a space.
    const zo::DXException e(u"Error (file = a.cpp, line = 7)\n", pf::D3DERR_INVALIDCALL, 3);
    EXPECT_EQ(Narrow(e.GetText()),
              "Error (file = a.cpp, line = 7)\n (HRESULT: D3DERR_INVALIDCALL; Description: Invalid call)");
    EXPECT_EQ(e.GetCode(), 3);
}

TEST(DXException, VerifyStoresTheLastResultAndRaisesAtThePlace)
{
    zo::SetLastDXResult(pf::S_OK);
    // S_FALSE is a success, so it is stored and handed back unchanged instead of being turned into
    // S_OK.
    EXPECT_EQ(zo::VerifyDX(pf::S_FALSE, "dev.cpp", 12), pf::S_FALSE);
    EXPECT_EQ(zo::GetLastDXResult(), pf::S_FALSE);
    try {
        zo::VerifyDX(pf::D3DERR_NOTAVAILABLE, "dev.cpp", 40);
        FAIL() << "no exception";
    } catch (const zo::DXException& e) {
        EXPECT_EQ(Narrow(e.GetText()),
                  "Error (file = dev.cpp, line = 40)\n (HRESULT: D3DERR_NOTAVAILABLE; Description: Not available)");
        EXPECT_EQ(e.GetCode(), 0);
    }
    // The failing result was stored before the exception left VerifyDX, so a handler can still ask
    // for it.
    EXPECT_EQ(zo::GetLastDXResult(), pf::D3DERR_NOTAVAILABLE);
}

TEST(DXException, DriverInternalErrorTellsThePlayerAboutTheAdapterAndLogsTheRest)
{
    // Without a program nothing is logged, and the player's text is the same.
    {
        const zo::DXException e(u"Error (file = d.cpp, line = 1)\n", pf::D3DERR_DRIVERINTERNALERROR);
        // This one result replaces the text instead of extending it, and the code becomes 1
        // although the constructor was given none.
        EXPECT_EQ(e.GetText(), zo::kDisplayAdapterText);
        EXPECT_EQ(e.GetCode(), 1);
    }
    // Made after the block above, so that the first exception is built while no program exists and
    // this one finds a log to write to.
    test::ScopedProgram<> program;
    const zo::DXException e(u"Error (file = d.cpp, line = 2)\n", pf::D3DERR_DRIVERINTERNALERROR);
    EXPECT_EQ(e.GetText(), zo::kDisplayAdapterText);
    EXPECT_EQ(e.GetCode(), 1);
    const std::string narrow = frametest::ReadLog(program->runLog);
    EXPECT_NE(narrow.find("Error (file = d.cpp, line = 2)"), std::string::npos) << narrow;
    EXPECT_NE(narrow.find("STACK_TRACE"), std::string::npos) << narrow;
}

// Ids 0 and 1 are freed in that order and come back as 0, 1 before the new id 2. Reusing the last
// freed id first would give 1, 0, 2.
TEST(IdManager, FreedIdsComeBackInTheOrderFreedBeforeNewOnes)
{
    zo::IdManager ids;
    std::vector<int32_t> got;
    got.push_back(ids.Allocate());
    got.push_back(ids.Allocate());
    ids.Free(0);
    ids.Free(1);
    for (int i = 0; i < 3; ++i)
        got.push_back(ids.Allocate());
    EXPECT_EQ(got, (std::vector<int32_t>{0, 1, 0, 1, 2}));
    EXPECT_EQ(ids.Nothing(), 0);
}

// A static function has no object to read from, so a test puts the answer into presence before it
// installs Probe.
struct ProbeAnswer {
    static inline zo::GraphicsPresence presence;
    static zo::GraphicsPresence Probe() { return presence; }
};

TEST(CheckDirectX, AnAbsentGraphicsLayerIsExplainedInOneBox)
{
    struct Case {
        bool available;
        bool known;
        uint32_t version;
        const char* versionText;
        const char* shown;   // null: no box
    } cases[] = {
        {true, false, 0, "", nullptr},
        {false, false, 0, "", "You have Unknown version of DirectX"},
        {false, true, 0x90002, "9.0b", "You have DirectX 9.0b"},
        {false, true, 0x90003, "9.0c", "You have DirectX 9.0c or later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.versionText);
        // Made anew for each case, so the boxes asked for by one case are not counted in the next.
        pf::ScriptedMessageBoxes boxes({pf::MessageBoxAnswer::Ok});
        zo::SetMessageBoxes(&boxes);
        ProbeAnswer::presence = {c.available, c.known, c.version, x::ToWide(c.versionText)};
        zo::SetGraphicsProbe(&ProbeAnswer::Probe);
        EXPECT_EQ(zo::CheckDirectX(), c.available);
        // Both pointers are cleared before the checks: a failed ASSERT_EQ leaves the test at once,
        // and later tests would then be left with a pointer to the destroyed boxes.
        zo::SetGraphicsProbe(nullptr);
        zo::SetMessageBoxes(nullptr);
        const auto asked = boxes.Asked();
        if (!c.shown) {
            EXPECT_TRUE(asked.empty());
            continue;
        }
        // Has to stop the test on failure, because the following lines read asked[0].
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(Narrow(asked[0].caption), "DirectX Version:");
        EXPECT_EQ(Narrow(asked[0].text),
                  std::string("This program reguires DirectX 9.0c Update (October 2005).\n") + c.shown);
        EXPECT_EQ(asked[0].buttons, pf::MessageBoxButtons::Ok);
    }
    EXPECT_TRUE(zo::CheckDirectX());   // the default probe finds the layer
    EXPECT_EQ(Narrow(zo::GetEngineBrand()), "Pellmark");
}

} // namespace

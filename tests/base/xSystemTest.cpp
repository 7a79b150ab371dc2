/*
 * Checks the system texts of x, partly against the pf layer: the OS name, the product version of a
 * file, the clipboard, and the time and date. The clipboard test swaps in a HeldClipboard through
 * pf::SetClipboard to see a refused copy. It takes it out again at its end, because the
 * replacement would otherwise stay for later code.
 */
#include "base/xSystem.h"
#include "base/xTimeText.h"
#include "platform/os/pfClipboard.h"
#include "platform/os/pfSystemName.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// A clipboard that another program holds: it takes nothing.
class HeldClipboard : public pf::Clipboard {
public:
    bool SetText(const std::u16string&) override { return false; }
    std::u16string GetText() override { return u"theirs"; }
};

TEST(System, OsNameVersionAndClipboard)
{
    const pf::SystemName system = pf::GetSystemName();
    ASSERT_TRUE(system.known);
    EXPECT_EQ(x::GetOSName(), pf::Utf8ToUtf16(system.name + " " + system.release + " build " + system.build +
                                              " " + system.machine));

    test::TempFolder dir;
    dir.Write("velkin", std::string("x"));
    EXPECT_EQ(x::GetProductVersion(dir.Path(u"velkin")), u"1.0.0.0");
    EXPECT_EQ(x::GetProductVersion(dir.Path(u"none")), u"");

    x::SetClipboardText(u"copied \x263A");
    EXPECT_EQ(pf::GetClipboard().GetText(), u"copied \x263A");
    pf::SetClipboard(std::make_unique<HeldClipboard>());
    x::SetClipboardText(u"lost");   // fails silently
    EXPECT_EQ(pf::GetClipboard().GetText(), u"theirs");
    pf::SetClipboard(nullptr);
}

TEST(System, TimeAndDateTexts)
{
    // The texts depend on the clock, so only their form is matched, in full: day before month, and
    // milliseconds after a colon, as in 23:59:59:999.
    struct Case { std::u16string text; const char* pattern; } cases[] = {
        {x::GetTimeText(), "([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]"},
        {x::GetTimeTextMs(), "([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]:[0-9]{3}"},
        {x::GetDateText(), "(0[1-9]|[12][0-9]|3[01])/(0[1-9]|1[0-2])/20[0-9]{2}"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(std::regex_match(pf::Utf16ToUtf8(c.text), std::regex(c.pattern))) << pf::Utf16ToUtf8(c.text);
}

} // namespace

/*
 * Checks that the clipboard in use keeps its text until it is replaced, and that installing null
 * still leaves one that works.
 */
#include "platform/os/pfClipboard.h"

#include <gtest/gtest.h>

namespace {

TEST(Clipboard, MemoryClipboardServesUntilAnotherIsInstalled)
{
    pf::GetClipboard().SetText(u"first");
    EXPECT_EQ(pf::GetClipboard().GetText(), u"first");
    pf::SetClipboard(pf::MakeMemoryClipboard());
    EXPECT_EQ(pf::GetClipboard().GetText(), u"");
    pf::SetClipboard(nullptr);
    EXPECT_TRUE(pf::GetClipboard().SetText(u"x"));
    EXPECT_EQ(pf::GetClipboard().GetText(), u"x");
}

} // namespace

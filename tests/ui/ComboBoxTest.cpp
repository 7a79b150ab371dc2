// The combo box under scripted input: the button opens the drop-down below the box, the
// highlight shows in the edit, a choice gives 31 with its index; fixed and fitted heights.
#include "ListFixture.h"

#include "ui/uiGfxComboBox.h"

namespace {

using namespace ui;
using test::Seen;
using V2 = x::Vector2_<float>;

// Runs a combo box of three items through clicks, hovering, keys and direct calls, checking that
// its edit, button and menu stay in agreement. SetUp places the box at (100, 100), 120 by 20, and
// the mouse positions in the tests follow from that. A button click opens the menu, hovering
// copies an item's text into the edit, and a click on the item selects it and sends one event with
// its index.
class Combos : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        root = Make("root", 1, 0, 0, 640, 480);
        combo = new GfxComboBox;
        combo->name = u"combo";
        combo->id = 3;
        combo->edit->name = u"comboEdit";
        combo->button->name = u"comboButton";
        combo->menu->name = u"comboMenu";
        combo->edit->text.font = test::BoxFont();
        combo->edit->SetTextScale(0.8f);
        combo->SetPos({100, 100}, false);
        combo->SetSize({120, 20});
        combo->SetMenuCY(60);
        root->AddChild(combo.GetPtr());
        combo->SetParent(root.GetPtr());
        // Added after the edit's font and scale are set, because the items are expected to carry
        // that style.
        for (const char16_t* text : {u"one", u"two", u"three"})
            combo->AddItem(text);
    }
    void TearDown() override
    {
        combo = nullptr;
        UiFixture::TearDown();
    }
    void ClickButton()
    {
        // The middle of the button, which covers x 200 to 220 and y 100 to 120.
        MoveMouse(210, 110);
        Step();
        Click();
        Step();
    }

    x::H<GfxComboBox> combo;
};

TEST_F(Combos, PartsAreLaidOutByTheBox)
{
    // Relative to the box: the button is a square of the box's height at the right end, and the
    // edit gets the remaining 100.
    EXPECT_EQ(combo->button->GetPos(), V2(100, 0));
    EXPECT_EQ(combo->button->size.GetValue(), V2(20, 20));
    EXPECT_EQ(combo->edit->size.GetValue(), V2(100, 20));
    EXPECT_EQ(combo->GetMenuCY(), 60);
    EXPECT_EQ(combo->GetClass()->FindProperty(u"menuCY")->GetText(combo.GetPtr()), u"60.000000");
    // Items take the edit's text style, not the menu item's 0.6.
    GfxList::Node* item = combo->menu->GetItem(0);
    EXPECT_FLOAT_EQ(item->text.scale.GetValue(), 0.8f);
    EXPECT_EQ(item->text.font, combo->edit->text.font);
}

TEST_F(Combos, HoverShowsTheItemAndAClickReportsItsIndex)
{
    ClickButton();
    ASSERT_TRUE(combo->menu->IsVisible());
    EXPECT_EQ(combo->menu->GetPos(), V2(100, 120)) << "below the box's left edge";
    EXPECT_EQ(combo->menu->size.GetValue(), V2(120, 60)) << "the fixed height";
    MoveMouse(110, 143);   // the second item: rows 16 apart from y 121
    Step();
    EXPECT_EQ(combo->edit->GetText(), u"two");
    MoveMouse(110, 159);
    Step();
    EXPECT_EQ(combo->edit->GetText(), u"three");
    Click();
    std::vector<Seen> seen;
    // Gathers several frames, so the event is found whichever one delivers it and a second one
    // would show up too.
    for (int i = 0; i < 4; ++i)
        for (const Seen& e : Step())
            seen.push_back(e);
    EXPECT_FALSE(combo->menu->IsVisible());
    EXPECT_EQ(Only(seen, kEventComboChanged), (std::vector<Seen>{{31, 2, "combo"}}));
    EXPECT_EQ(combo->GetSelectedItem(), 2);
    EXPECT_EQ(combo->GetSelectedText(), u"three");
}

TEST_F(Combos, AFittedMenuTakesTheHeightOfItsItems)
{
    combo->menuFixedCY = false;
    ClickButton();
    ASSERT_TRUE(combo->menu->IsVisible());
    // 48 for three items, in place of the fixed 60 from SetUp.
    EXPECT_EQ(combo->menu->size.GetValue().y, 3 * 16 - 3 + 2 + 1);
    // The button again closes it.
    ClickButton();
    EXPECT_FALSE(combo->menu->IsVisible());
    Steps(2);
}

TEST_F(Combos, TextAndSelectionFollowEachOther)
{
    combo->SetText(u"two");
    EXPECT_EQ(combo->GetSelectedItem(), 1);
    combo->SetText(u"none of them");
    EXPECT_EQ(combo->GetSelectedItem(), 1) << "a text that matches no item only sets the edit";
    EXPECT_EQ(combo->edit->GetText(), u"none of them");
    combo->SetSelectedItem(0);
    EXPECT_EQ(combo->edit->GetText(), u"one");
    // Index 7 is past the three items and must be ignored; index 0 is the selected one, so its new
    // text shows at once.
    combo->SetItemText(7, u"ignored");
    combo->SetItemText(0, u"uno");
    EXPECT_EQ(combo->GetSelectedText(), u"uno");
    combo->Clear();
    EXPECT_EQ(combo->GetSelectedItem(), -1);
    EXPECT_EQ(combo->GetSelectedText(), u"");
    combo->OpenMenu();
    EXPECT_FALSE(combo->menu->IsVisible()) << "an empty menu does not open";
}

TEST_F(Combos, DownOpensTheMenuFromTheEdit)
{
    // Focus given to the box lands in its edit, and that is where Down is then pressed.
    combo->SetFocus();
    EXPECT_EQ(Focus(), "comboEdit");
    Step();
    Tap(pf::kKeyDown);
    Step();
    EXPECT_TRUE(combo->menu->IsVisible());
    // Escape closes the menu again without a choice.
    Tap(pf::kKeyEscape);
    Steps(3);
    EXPECT_FALSE(combo->menu->IsVisible());
}

} // namespace

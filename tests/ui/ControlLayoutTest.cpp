// The controls' layout fixtures read through reflection: every class by its name, its
// properties by theirs, the rectangle setters run, and children of the wrong class
// logged and left out.
#include "base/xClassBuilder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XmlLint.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxCustomButtons.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxProgress.h"
#include "ui/uiGfxRect.h"
#include "ui/uiGfxRgnButton.h"
#include "ui/uiGfxSlider.h"
#include "ui/uiGfxComboBox.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiGfxEdit.h"
#include "ui/uiGfxList.h"
#include "ui/uiLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace ui;
using V2 = x::Vector2_<float>;

// VK_SOURCE_DIR must be set in the environment, because a path cannot be built from the null that
// getenv returns otherwise.
std::filesystem::path Layouts() { return std::filesystem::path(std::getenv("VK_SOURCE_DIR")) / "tests/ui/layouts"; }

// The layouts and the labels' font in a data root of their own, as the host has them.
class Fixtures : public ::testing::Test {
protected:
    // Fills the folder first and enters it last. The sources may be given as relative paths, which
    // resolve against the folder the test was started in.
    void SetUp() override
    {
        namespace fs = std::filesystem;
        // Taken before anything changes the working folder, since TearDown has no other way back.
        saved_ = fs::current_path();
        // The iteration does not descend, and copy_file throws on a folder, so the layouts folder
        // has to stay flat with plain files in it.
        for (const auto& entry : fs::directory_iterator(Layouts()))
            fs::copy_file(entry.path(), fs::path(folder_.Native()) / entry.path().filename());
        folder_.MakeFolder("fonts");
        // A font is three files that differ in their extension. VK_UI_FONT may name one of them:
        // from a.fff the loop copies a.xml, a.fff and a.png, keeping the name a.
        for (const char* part : {".xml", ".fff", ".png"})
            fs::copy_file(fs::path(VK_UI_FONT).replace_extension(part),
                          fs::path(folder_.Native("fonts")) / fs::path(VK_UI_FONT).filename().replace_extension(part));
        fs::current_path(folder_.Native());
    }
    // Leaves the folder while it still exists: folder_ is a member and is destroyed with the
    // fixture, after TearDown has run.
    void TearDown() override { std::filesystem::current_path(saved_); }

private:
    test::TempFolder folder_;
    std::filesystem::path saved_;
};

TEST_F(Fixtures, AreWellFormed)
{
    // Reads the fixtures in the source tree, not the copies. An exit code of 0 from the lint means
    // well formed.
    for (const char* name : {"controls.xml", "wrongclass.xml"})
        EXPECT_EQ(test::RunXmlLint("--noout", (Layouts() / name).string()), 0) << name;
}

TEST_F(Fixtures, EveryControlReadsThroughReflection)
{
    // Made before the layout is loaded, so that a failed load can print what was logged on the
    // way.
    test::LogCapture log;
    x::H<Window> root = LoadLayout(u"controls.xml");
    ASSERT_NE(root, nullptr) << log.Text();
    Window* r = root.GetPtr();

    // Looks a child up by its id and class together, and the result is null when there is none.
    // The assertion after it keeps a failed lookup from being dereferenced.
    auto* label = FindChildAs<GfxLabel>(r, 10);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text.str, u"Label");
    EXPECT_EQ(label->text.align, 2u);
    EXPECT_TRUE(label->clipContent);
    EXPECT_EQ(label->text.color.GetValue(), (x::Color4_<float>{1, 1, 0, 1}));
    EXPECT_EQ(label->text.scale.GetValue(), 1) << "what the layout leaves keeps its default";

    auto* image = FindChildAs<GfxImage>(r, 11);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->repeatCount, 3);
    EXPECT_EQ(image->step, (V2{24, 0}));
    ASSERT_NE(image->image, nullptr);
    EXPECT_EQ(image->image->size, (x::Vector4_<float>{0, 0, 16, 40}));
    EXPECT_NE(FindChildAs<GfxRect>(r, 12), nullptr);

    auto* push = FindChildAs<GfxButton>(r, 20);
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->type, kButtonStandard);
    // The layout gives this button a mouse-over and an on picture but no focus picture, and a
    // picture not given stays null.
    EXPECT_NE(push->mouseInImage, nullptr);
    EXPECT_NE(push->onImage, nullptr);
    EXPECT_EQ(push->focusImage, nullptr);
    EXPECT_EQ(FindChildAs<GfxButton>(r, 30)->type, kButtonRadio);
    EXPECT_EQ(FindChildAs<GfxButton>(r, 34)->type, kButtonCheckBox);
    // Window 35 sits inside check box 34 and is still found from the root, so the lookup goes
    // deeper than the root's direct children.
    EXPECT_EQ(FindChildAs<Window>(r, 35)->GetParent(), FindChildAs<Window>(r, 34));

    auto* progress = FindChildAs<GfxProgress>(r, 50);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->value, 0.5f);
    EXPECT_EQ(progress->deadSpace, 10);
    EXPECT_FALSE(progress->IsVertical());
    EXPECT_EQ(progress->imageColor.GetValue(), (x::Color4_<float>{0, 1, 0, 1}));

    auto* slider = FindChildAs<GfxSlider>(r, 60);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->keySpeed, 50);
    // The data range runs from 0 to 100 in x and has no extent in y, which makes this a horizontal
    // slider.
    EXPECT_EQ(slider->GetDataRect(), (x::Vector4_<float>{0, 0, 100, 0}));
    EXPECT_TRUE(slider->moveRectSet) << "the setter ran";
    // The move rectangle goes from 10 to 190 in x and is flat at y 10, so 10, 10 is its left end.
    // A thumb at 0, 0 would be brought exactly there.
    EXPECT_EQ(slider->thumbPos, (V2{10, 10})) << "clamped into the move rectangle";
    // Reads the rectangle back through its property, which writes floats with six decimals. It
    // proves that the setter stored the layout's numbers, not just that it was called.
    EXPECT_EQ(slider->GetClass()->FindProperty(u"moveRect")->GetText(slider), u"(10.000000, 10.000000, 190.000000, 10.000000)");

    auto* ruler = FindChildAs<GfxCustomSlider>(r, 61);
    ASSERT_NE(ruler, nullptr);
    EXPECT_EQ(ruler->lineColor.GetValue(), (x::Color4_<float>{1, 1, 1, 1}));

    auto* menu = FindChildAs<GfxCustomTextButton>(r, 70);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->blinkOffset, (V2{6, 0}));
    EXPECT_EQ(menu->text.str, u"Menu");

    auto* rgn = FindChildAs<RgnButton>(r, 80);
    ASSERT_NE(rgn, nullptr);
    EXPECT_EQ(rgn->type, kButtonCheckBox);
    EXPECT_EQ(rgn->angle.GetValue(), 0.5f);
    EXPECT_TRUE(rgn->region.empty());
    EXPECT_EQ(FindChildAs<Slider>(r, 81)->GetDataRect(), (x::Vector4_<float>{0, 0, 10, 10}));
    EXPECT_EQ(FindChildAs<Button>(r, 82)->type, kButtonRadio);
    EXPECT_NE(FindChildAs<RgnWindow>(r, 83), nullptr);
    // The name is kept as the layout gives it, with one backslash, even though no sound could be
    // made from it.
    EXPECT_EQ(FindChildAs<GfxRgnButton>(r, 84)->GetSoundName(), u"sounds\\none.wav");
    EXPECT_EQ(FindChildAs<GfxRgnButton>(r, 84)->sound, nullptr) << "no sound system here";
    auto* custom = FindChildAs<GfxCustomRgnButton>(r, 85);
    ASSERT_NE(custom, nullptr);
    EXPECT_TRUE(custom->lockedOnState);
    EXPECT_EQ(custom->normalColor, (x::Color4_<float>{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(custom->regionImages.size(), 4u);
}

// Puts a Font where a picture belongs and a GfxText where a child window belongs. Each mistake
// costs its own element and the rest of the layout still loads.
TEST_F(Fixtures, WrongClassChildrenAreLoggedAndLeftOut)
{
    test::LogCapture log;
    x::H<Window> root = LoadLayout(u"wrongclass.xml");
    ASSERT_NE(root, nullptr) << log.Text();
    // The match takes in the prefix and the line end, so the wording has to stay as it is: the
    // expected class first, then the one found.
    EXPECT_NE(log.Text().find("^3'Image' : expected, but 'Font' found\n"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("^3'Window' : expected, but 'GfxText' found\n"), std::string::npos) << log.Text();
    auto* image = FindChildAs<GfxImage>(root.GetPtr(), 2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->image, nullptr) << "the property stays as it was";
    // The child of the wrong class is not counted, nor does it leave an empty place.
    EXPECT_EQ(root->GetChildCount(), 2);
    // The label is read with its text, so an error elsewhere in the layout does not stop the
    // reading.
    EXPECT_EQ(FindChildAs<GfxLabel>(root.GetPtr(), 3)->text.str, u"kept");
}

TEST(ControlClasses, RegisterTheirNamesAndBases)
{
    // One row for each class: its registered name and a class it must descend from. A null base,
    // as for GfxText, leaves the descent unchecked. A nested class carries its outer class in the
    // name, as in GfxList:Node.
    struct Case {
        x::StdClass* cls;
        const char16_t* name;
        x::StdClass* base;
    } cases[] = {
        {GfxText::GetStaticClass(), u"GfxText", nullptr},
        {GfxImage::GetStaticClass(), u"GfxImage", Window::GetStaticClass()},
        {GfxRect::GetStaticClass(), u"GfxRect", Window::GetStaticClass()},
        {GfxLabel::GetStaticClass(), u"GfxLabel", GfxImage::GetStaticClass()},
        {Button::GetStaticClass(), u"Button", Window::GetStaticClass()},
        {RgnWindow::GetStaticClass(), u"RgnWindow", Window::GetStaticClass()},
        {RgnButton::GetStaticClass(), u"RgnButton", RgnWindow::GetStaticClass()},
        {Slider::GetStaticClass(), u"Slider", Window::GetStaticClass()},
        {GfxButton::GetStaticClass(), u"GfxButton", Button::GetStaticClass()},
        {GfxRgnButton::GetStaticClass(), u"GfxRgnButton", RgnButton::GetStaticClass()},
        {GfxCustomRgnButton::GetStaticClass(), u"GfxCustomRgnButton", RgnButton::GetStaticClass()},
        {GfxCustomTextButton::GetStaticClass(), u"GfxCustomTextButton", Button::GetStaticClass()},
        {GfxProgress::GetStaticClass(), u"GfxProgress", GfxImage::GetStaticClass()},
        {GfxSlider::GetStaticClass(), u"GfxSlider", Slider::GetStaticClass()},
        {GfxCustomSlider::GetStaticClass(), u"GfxCustomSlider", GfxSlider::GetStaticClass()},
        {GfxList::GetStaticClass(), u"GfxList", GfxImage::GetStaticClass()},
        {GfxList::Node::GetStaticClass(), u"GfxList:Node", GfxRect::GetStaticClass()},
        {GfxContextMenu::GetStaticClass(), u"GfxContextMenu", GfxList::GetStaticClass()},
        {GfxContextMenu::Node::GetStaticClass(), u"GfxContextMenu:Node", GfxList::Node::GetStaticClass()},
        {GfxComboBox::GetStaticClass(), u"GfxComboBox", GfxImage::GetStaticClass()},
        {GfxEdit::GetStaticClass(), u"GfxEdit", GfxLabel::GetStaticClass()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.cls->GetName(), c.name);
        if (c.base) {
            // The message needs a narrow string, so the name is copied character by character,
            // which works because these names are plain ASCII.
            EXPECT_TRUE(c.cls->IsKindOf(c.base)) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        }
    }
    // The methods that picture and font properties bring.
    EXPECT_NE(GfxText::GetStaticClass()->FindMethod(u"AddFont"), nullptr);
    // The method is named after the property: mouseInImage brings AddMouseInImage, with the first
    // letter raised after Add.
    EXPECT_NE(GfxButton::GetStaticClass()->FindMethod(u"AddMouseInImage"), nullptr);
    EXPECT_NE(GfxProgress::GetStaticClass()->FindMethod(u"AddImageSlider"), nullptr);
    EXPECT_NE(GfxSlider::GetStaticClass()->FindMethod(u"AddImageBg"), nullptr);
    // These are looked up by name at run time, so renaming one in the class would compile and fail
    // here.
    for (const char16_t* method : {u"AddItem", u"SetColumnCount", u"UpdateList", u"UpdateRect", u"AddVSlider",
                                   u"AddHSlider", u"AddClient", u"AddHeaders"})
        EXPECT_NE(GfxList::GetStaticClass()->FindMethod(method), nullptr);
    EXPECT_NE(GfxComboBox::GetStaticClass()->FindMethod(u"AddMenu"), nullptr);
    EXPECT_NE(GfxContextMenu::Node::GetStaticClass()->FindMethod(u"AddChildMenu"), nullptr);
    // The list's properties in their order, each with its setter where it lays out.
    std::vector<std::u16string> names;
    // Collects the names in the order in which the class reports them. The order matters when a
    // layout is read: the list test below expects a selection that comes after the rows.
    for (int32_t i = 0; i < GfxList::GetStaticClass()->GetPropertyCount(); ++i)
        names.push_back(GfxList::GetStaticClass()->GetProperty(i)->GetName());
    // The list's own eleven properties, compared as the end of the sequence. What stands before
    // them may grow without touching this test.
    const std::vector<std::u16string> listTail = {u"selectedColor", u"selectedItem", u"itemHeight", u"sliderWidth",
                                                  u"sliderOffset", u"menuMode", u"border", u"itemSpacing",
                                                  u"columnX", u"headersHeight", u"headersEnabled"};
    // Must hold before the next line, where stepping back eleven places from the end of a shorter
    // vector would be undefined.
    ASSERT_GE(names.size(), listTail.size());
    EXPECT_EQ(std::vector<std::u16string>(names.end() - std::ptrdiff_t(listTail.size()), names.end()), listTail);
}

} // namespace

namespace {

// Reads a table, a menu with a submenu and a password field from one layout, and checks the state
// they reach once loading has finished, not just the values that were stored.
TEST_F(Fixtures, ListsMenusAndEditsReadThroughReflection)
{
    test::LogCapture log;
    x::H<Window> root = LoadLayout(u"lists.xml");
    ASSERT_NE(root, nullptr) << log.Text();
    auto* table = FindChildAs<GfxList>(root.GetPtr(), 20);
    ASSERT_NE(table, nullptr);
    // The left edges of three columns; the header and row positions below follow from them.
    EXPECT_EQ(table->columnX, (std::vector<float>{0, 120, 240}));
    EXPECT_EQ(table->GetItemCount(), 4);
    EXPECT_EQ(table->selectedItem, 1) << "the rows come before the selection";
    EXPECT_EQ(table->client->GetPos(), V2(0, 20)) << "below the header row once loaded";
    // Four rows of 25 need 100, more than the 80 there are, so the vertical slider has to show
    // itself.
    EXPECT_TRUE(table->vSlider->IsVisible()) << "four rows of 25 in 80";
    // The third header starts where the third column does, at 240.
    EXPECT_EQ(table->headers->GetChild(2)->GetPos(), V2(240, 0));
    // Rows are placed from the top of the client area, not of the table: row 3 begins at 3 * 25 =
    // 75, without the 20 of the header.
    EXPECT_EQ(table->GetItem(3)->GetPos(), V2(0, 75));

    auto* menu = FindChildAs<GfxContextMenu>(root.GetPtr(), 30);
    ASSERT_NE(menu, nullptr);
    // A context menu is not visible just because it was loaded.
    EXPECT_FALSE(menu->IsVisible());
    // GetItem is typed for lists in general, and the cast relies on the rows of a context menu
    // being its own Node class, the one that has childMenu and arrow.
    auto* more = static_cast<GfxContextMenu::Node*>(menu->GetItem(0));
    ASSERT_NE(more->childMenu, nullptr);
    EXPECT_NE(more->arrow, nullptr);
    EXPECT_EQ(GfxList::GetRowText(more->childMenu->GetItem(0)), u"leaf");

    auto* password = FindChildAs<GfxEdit>(root.GetPtr(), 40);
    ASSERT_NE(password, nullptr);
    // 255 is the limit the field has on its own, which -1 in the layout does not replace.
    EXPECT_EQ(password->GetMaxText(), 255) << "-1 leaves the limit";
    EXPECT_EQ(password->GetText(), u"hidden");
    // GetText gives the real text to the program, while the property shows a star for each of the
    // six letters of "hidden". Whatever reads the field through reflection gets the stars.
    EXPECT_EQ(password->GetClass()->FindProperty(u"string")->GetText(password), u"******");
}

} // namespace

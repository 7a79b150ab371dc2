// The option controls' classes as layouts see them: names, bases, properties in their
// order with the methods their pictures bring, and a layout that sets them all.
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxActionBinder.h"
#include "ui/uiGfxCustomCheckbox.h"
#include "ui/uiGfxCustomEdit.h"
#include "ui/uiGfxCustomStringList.h"
#include "ui/uiGfxImageSelector.h"
#include "ui/uiLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace ui;

// Each character is cut to one byte, which is enough for the ASCII class and method names that go
// into the failure messages.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The class's own properties after those of its base, by name.
std::vector<std::u16string> OwnProperties(x::StdClass* cls, x::StdClass* base)
{
    std::vector<std::u16string> names;
    // A class numbers its base's properties first, so its own start at the base's count. With no
    // base the loop starts at 0 and lists them all.
    for (int32_t i = base ? base->GetPropertyCount() : 0; i < cls->GetPropertyCount(); ++i)
        names.push_back(cls->GetProperty(i)->GetName());
    return names;
}

TEST(OptionClasses, RegisterTheirNamesBasesAndPropertiesInOrder)
{
    // A null base marks a class that stands alone, as ActionInfo does: the IsKindOf check is
    // skipped and all its properties are listed. An empty property list, as for GfxActionBinder,
    // means that the class adds none to those of its base.
    struct Case {
        x::StdClass* cls;
        const char16_t* name;
        x::StdClass* base;
        std::vector<std::u16string> properties;
    };
    const Case cases[] = {
        {GfxCustomCheckbox::GetStaticClass(), u"GfxCustomCheckbox", Button::GetStaticClass(),
         {u"strOn", u"strOff", u"soundName"}},
        {GfxCustomStringList::GetStaticClass(), u"GfxCustomStringList", Button::GetStaticClass(), {u"soundName"}},
        {GfxCustomEdit::GetStaticClass(), u"GfxCustomEdit", Button::GetStaticClass(), {u"soundName", u"password"}},
        {GfxActionButton::GetStaticClass(), u"GfxActionButton", Button::GetStaticClass(),
         {u"soundName", u"pressAKeyStr", u"orStr", u"script", u"condition", u"multiLineText"}},
        {GfxActionBinder::GetStaticClass(), u"GfxActionBinder", GfxActionButton::GetStaticClass(), {}},
        {GfxActionBinder::ActionInfo::GetStaticClass(), u"ActionInfo", nullptr,
         {u"region", u"textOffest", u"script", u"str", u"textAlign", u"bindedKeysCount", u"multiLineText",
          u"condition"}},
        {GfxImageSelector::GetStaticClass(), u"GfxImageSelector", GfxImage::GetStaticClass(), {u"soundName"}},
        {GfxScrollImageSelector::GetStaticClass(), u"GfxScrollImageSelector", GfxImageSelector::GetStaticClass(),
         {u"curItem", u"sizeActive", u"sizeInactive", u"slideTime", u"interval"}},
        {GfxCustomImageSelector::GetStaticClass(), u"GfxCustomImageSelector", GfxImageSelector::GetStaticClass(),
         {u"offset", u"scale"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        EXPECT_EQ(c.cls->GetName(), c.name);
        // The registry must give back the very same class object, not just one of the same name.
        EXPECT_EQ(x::ClassRegistry::Instance().FindClass(c.name), c.cls) << "a layout finds it by name";
        if (c.base) {
            EXPECT_TRUE(c.cls->IsKindOf(c.base));
        }
        // The whole list is compared, so a property that is added, dropped, renamed or moved fails
        // here. The spellings count as they stand, textOffest and bindedKeysCount included,
        // because a property is known by its name.
        EXPECT_EQ(OwnProperties(c.cls, c.base), c.properties);
    }
    // These methods are looked up by name only and are not called. The layout test below checks
    // what the pictures come to.
    for (const auto& [cls, method] : std::vector<std::pair<x::StdClass*, const char16_t*>>{
             {GfxCustomCheckbox::GetStaticClass(), u"AddImageOn"},
             {GfxCustomCheckbox::GetStaticClass(), u"AddImageOff"},
             {GfxActionBinder::GetStaticClass(), u"AddImage"},
             {GfxActionBinder::ActionInfo::GetStaticClass(), u"AddImage"},
             {GfxCustomImageSelector::GetStaticClass(), u"AddImages"}})
        EXPECT_NE(cls->FindMethod(method), nullptr) << Narrow(cls->GetName()) << " " << Narrow(method);
}

TEST(OptionClasses, StartDefined)
{
    // The objects are built without a layout or OnLoaded, so the values checked are those the
    // constructors leave.
    GfxActionButton button;
    EXPECT_EQ(button.condition, 0u);
    EXPECT_TRUE(button.IsIdle());
    GfxActionBinder::ActionInfo info;
    EXPECT_EQ(info.region, (x::Vector4_<float>{0, 0, 0, 0}));
    EXPECT_EQ(info.textOffest, (x::Vector2_<float>{0, 0}));
    GfxActionBinder binder;
    // -1 stands for no action selected, as 0 is already the first action.
    EXPECT_EQ(binder.selected, -1);
    GfxScrollImageSelector carousel;
    EXPECT_TRUE(carousel.clipChildren);
    EXPECT_EQ(carousel.sizeActive, (x::Vector2_<float>{200, 100}));
    GfxCustomEdit edit;
    EXPECT_TRUE(edit.edit.cursorMovable);
    // The flag starts set. The edit tests set it by hand when a newly bound variable is to be read
    // at the next update.
    EXPECT_TRUE(edit.reload);
}

TEST(OptionClasses, ALayoutSetsThemAndAClonedControlSharesItsVariable)
{
    namespace fs = std::filesystem;
    test::TempFolder folder;
    // The layout is loaded by its bare name, so the working directory moves to the temporary
    // folder for the load. It is put back before the first assertion, because a failed ASSERT
    // leaves the test at once and would otherwise strand later tests in a folder that is gone.
    const fs::path saved = fs::current_path();
    // This needs VK_SOURCE_DIR in the environment, naming the root of the source tree.
    fs::copy_file(fs::path(std::getenv("VK_SOURCE_DIR")) / "tests/ui/layouts/selectors.xml",
                  fs::path(folder.Native()) / "selectors.xml");
    fs::current_path(folder.Native());
    // The capture starts before the load, so that its text can explain a layout that did not come
    // up.
    test::LogCapture log;
    x::H<Window> root = LoadLayout(u"selectors.xml");
    fs::current_path(saved);
    ASSERT_NE(root, nullptr) << log.Text();

    // The numbers 50 to 53 are the window ids that selectors.xml gives to its controls. Each
    // lookup is asserted because the lines after it use the pointer.
    auto* carousel = FindChildAs<GfxScrollImageSelector>(root.GetPtr(), 50);
    ASSERT_NE(carousel, nullptr);
    EXPECT_EQ(carousel->GetCurItem(), 0u) << "no items yet: the index is ignored";
    EXPECT_EQ(carousel->sizeInactive, (x::Vector2_<float>{60, 30}));
    EXPECT_EQ(carousel->slideTime, 0.5f);
    EXPECT_EQ(carousel->imageColor.GetValue(), (x::Color4_<float>{1, 0, 0, 1}));

    auto* custom = FindChildAs<GfxCustomImageSelector>(root.GetPtr(), 51);
    ASSERT_NE(custom, nullptr);
    ASSERT_EQ(custom->images.size(), 2u);
    EXPECT_EQ(custom->images[1]->size.z, 20);
    EXPECT_EQ(custom->offset, (x::Vector2_<float>{4, 6}));
    EXPECT_EQ(custom->scale, 2);

    auto* binder = FindChildAs<GfxActionBinder>(root.GetPtr(), 52);
    ASSERT_NE(binder, nullptr);
    EXPECT_NE(binder->image, nullptr);
    EXPECT_EQ(binder->condition, 2u);
    EXPECT_TRUE(binder->multiLineText);

    auto* digits = FindChildAs<GfxCustomEdit>(root.GetPtr(), 53);
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->edit.enabledCharacters, u"0123456789");

    // The variable is bound after loading and before cloning. The clone must point to the same
    // object, so that both edits work on one value, while the allowed characters are carried over
    // with equal content.
    x::H<x::script::IntVar> number(new x::script::IntVar(3));
    digits->variable = number.GetPtr();
    x::H<Window> copy(digits->Clone());
    auto* twin = x::DynamicCast<GfxCustomEdit>(copy.GetPtr());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->variable.GetPtr(), number.GetPtr());
    EXPECT_EQ(twin->edit.enabledCharacters, u"0123456789");
    x::H<Window> binderCopy(binder->Clone());
    EXPECT_EQ(x::DynamicCast<GfxActionBinder>(binderCopy.GetPtr())->image, binder->image) << "pictures are shared";
}

} // namespace

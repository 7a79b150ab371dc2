// The property view's row menu over fixture objects: which items it offers, copies and
// shared references pasted into merged objects, Cut keeping the clipboard, Remove in
// every merged parent, and the custom editors for images and colours only.
#include "PropertyPanelFixture.h"

#include "base/xClassBuilder.h"
#include "devtools/uiColorSelector.h"
#include "devtools/zoFileViewNode.h"
#include "devtools/zoPropViewNode.h"
#include "devtools/zoPropertyPanel.h"
#include "script/console/zoEnvironment.h"
#include "tests/support/LogCapture.h"
#include "ui/2d/zoImage.h"
#include "ui/uiGfxContextMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::Narrow;

// Builds three like objects in one file, merges them in the property panel and checks what each
// row's menu offers and does to all of them. A test finds a row by its text, sends it a menu
// command through Choose, and then looks at the racks themselves, the panel's clipboard or its
// modal child. The small reflected classes here give the panel a child list, a single child and
// two kinds of four-float value. Commands can rebuild the rows, so a row is looked up again for
// each command.
class CmdTag : public x::ImplementType<CmdTag> {
public:
    std::u16string name;
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"CmdTag", &x::NewObject<CmdTag>);
        cls.AddPublicProperty(u"name", &CmdTag::name, u"");
    }
};

// A class the registry cannot make: a paste has nothing to copy it into.
class CmdSeal : public x::ImplementType<CmdSeal, CmdTag> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"CmdSeal"); }
};

// Tint and place both hold four floats and differ only in type, which is what decides whether a
// row has a custom editor.
class CmdRack : public x::ImplementType<CmdRack> {
public:
    std::vector<x::H<CmdTag>> tags;
    x::H<zo::Image> picture;
    x::Color4_<float> tint{1, 1, 1, 1};
    x::Vector4_<float> place{0, 0, 0, 0};
    // The names registered here turn up in the view: they label the rows, and the two child
    // entries also yield the methods AddTags and AddPicture that the root's menu lists.
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"CmdRack", &x::NewObject<CmdRack>);
        cls.AddChildHandleList(u"Tags", &CmdRack::tags, u"");
        cls.AddChildHandle(u"Picture", &CmdRack::picture, u"");
        cls.AddPublicProperty(u"tint", &CmdRack::tint, u"");
        cls.AddPublicProperty(u"place", &CmdRack::place, u"");
    }
};

class PropertyCommands : public test::PropertyPanelFixture {
protected:
    void SetUp() override
    {
        PropertyPanelFixture::SetUp();
        // The racks start with equal tags, so one row such as "Tags[0].^5red" stands for the same
        // place in each of them. All three go under one file name, which lets a single file node
        // select them together.
        for (int i = 0; i < 3; ++i) {
            x::H<CmdRack> rack(new CmdRack);
            for (const char16_t* name : {u"red", u"green"}) {
                rack->tags.emplace_back(new CmdTag);
                rack->tags.back()->name = name;
            }
            racks.push_back(rack);
            panel->AddFileObject(u"racks.xml", rack.GetPtr());
        }
        // Only the first rack gets a picture, and it gets it before the activation below brings
        // the racks into the property view.
        racks[0]->picture = new zo::Image;
        dynamic_cast<zo::FileViewNode*>(panel->GetFileTree()->GetItem(1))->Activate();
    }

    // Compares the whole text as stored, "^5" included, and returns the first match, or null if no
    // row has it.
    zo::PropViewNode* Row(const std::u16string& text) const
    {
        ui::GfxTreeView* tree = panel->GetPropertyTree();
        for (int32_t i = 0; i < tree->GetItemCount(); ++i)
            if (auto* row = dynamic_cast<zo::PropViewNode*>(tree->GetItem(i)); row && row->text.str == text)
                return row;
        return nullptr;
    }
    // The items of the row's menu that can be chosen, with the items of their submenus
    // in brackets.
    static std::string Offered(zo::PropViewNode* row)
    {
        // The handle holds the new menu until the text has been put together.
        x::H<ui::Window> menu(row->CreateContextMenu());
        std::string out;
        auto* list = dynamic_cast<ui::GfxContextMenu*>(menu.GetPtr());
        for (int32_t i = 0; i < list->GetItemCount(); ++i) {
            auto* node = dynamic_cast<ui::GfxContextMenu::Node*>(list->GetItem(i));
            if (!node->selectable)
                continue;
            out += (out.empty() ? "" : ", ") + Narrow(node->text.str);
            // An item with an empty submenu gets no brackets. The submenu of "Editor" is left out
            // on purpose, so the expected text holds just its name.
            if (ui::GfxContextMenu* sub = node->GetChildMenu(); sub && sub->GetItemCount() > 0 &&
                                                                Narrow(node->text.str) != "Editor") {
                out += " [";
                for (int32_t j = 0; j < sub->GetItemCount(); ++j)
                    out += (j ? " " : "") +
                           Narrow(dynamic_cast<ui::GfxContextMenu::Node*>(sub->GetItem(j))->text.str);
                out += "]";
            }
        }
        return out;
    }
    // Sends the click straight to the row without opening a menu, so a test can also send a
    // command that the row's menu does not offer.
    void Choose(zo::PropViewNode* row, int32_t id) { row->HandleEvent({id, 0, ui::kEventRowClicked, nullptr}); }
    std::vector<std::string> Names(const CmdRack& rack) const
    {
        std::vector<std::string> out;
        for (const x::H<CmdTag>& tag : rack.tags)
            out.push_back(Narrow(tag->name));
        return out;
    }

    std::vector<x::H<CmdRack>> racks;
};

TEST_F(PropertyCommands, TheMenuOffersWhatTheRowCanDo)
{
    // With a tag on the clipboard the root offers "Tags" as the one target, since a tag does not
    // fit into Picture.
    struct Case {
        std::u16string row;
        bool clipboard;
        std::string offered;
    } cases[] = {
        // the root is no child: no copy, cut or remove; its class's methods
        {u"<root>", false, "Methods [AddTags AddPicture]"},
        {u"Tags[0].^5red", false, "Copy, Cut, Remove"},
        {u"<root>", true, "Paste [Tags], Paste reference [Tags], Methods [AddTags AddPicture]"},
        {u"Picture", false, "Edit in custom editor..., Copy, Cut, Remove"},
        {u"tint", false, "Edit in custom editor..., Editor"},
        {u"place", false, "Editor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.row));
        // Set on each pass, to null as well, so that no case inherits the clipboard of the one
        // before.
        panel->SetClipboardObject(c.clipboard ? racks[0]->tags[0].GetPtr() : nullptr);
        zo::PropViewNode* row = Row(c.row);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Offered(row), c.offered);
    }
}

TEST_F(PropertyCommands, ACopyPastesAsOneNewObjectPerMergedObjectAReferenceAsTheSameOne)
{
    // The row stands for a tag in each of the three racks; the clipboard takes the one from the
    // first rack.
    Choose(Row(u"Tags[1].^5green"), zo::PropViewNode::kCopy);
    x::ManipulatedObject* copied = panel->GetClipboardObject();
    EXPECT_EQ(copied, racks[0]->tags[1].GetPtr()) << "the object itself, not a copy";

    // The number added to kPasteInto picks the target among those offered, and 0 is the first.
    Choose(Row(u"<root>"), zo::PropViewNode::kPasteInto + 0);   // into "Tags"
    std::vector<CmdTag*> pasted;
    for (const x::H<CmdRack>& rack : racks) {
        EXPECT_EQ(Names(*rack), (std::vector<std::string>{"red", "green", "green"}));
        pasted.push_back(rack->tags.back().GetPtr());
    }
    EXPECT_NE(pasted[0], copied);
    EXPECT_NE(pasted[0], pasted[1]);
    EXPECT_NE(pasted[1], pasted[2]);
    EXPECT_NE(Row(u"Tags[2].^5green"), nullptr) << "the root's rows are rebuilt";
    EXPECT_EQ(manager.modified.size(), 3u) << "pasted objects are written back";

    // Each list now has four tags. In the first rack, the second and the last are the same object.
    Choose(Row(u"<root>"), zo::PropViewNode::kPasteReference);
    for (const x::H<CmdRack>& rack : racks)
        EXPECT_EQ(rack->tags.back().GetPtr(), copied) << "one object shared by every list";
    // The rename goes through the first rack's original tag and is read back through the third
    // rack's list, which works only if both hold one object.
    racks[0]->tags[1]->name = u"teal";
    EXPECT_EQ(racks[2]->tags.back()->name, u"teal");
}

TEST_F(PropertyCommands, CutKeepsTheObjectForAPasteAndRemoveReachesEveryMergedParent)
{
    // A weak handle does not keep the tag alive, so finding it later shows that something else
    // does.
    x::WH<CmdTag> first(racks[0]->tags[0].GetPtr());
    Choose(Row(u"Tags[0].^5red"), zo::PropViewNode::kCut);
    for (const x::H<CmdRack>& rack : racks)
        EXPECT_EQ(Names(*rack), (std::vector<std::string>{"green"}));
    ASSERT_NE(first.Get(), nullptr) << "the clipboard keeps it alive";
    EXPECT_EQ(panel->GetClipboardObject(), first.Get());
    EXPECT_EQ(manager.modified.size(), 3u) << "each parent's file is marked";

    // With "red" cut, "green" has moved up to index 0, hence the new row text.
    Choose(Row(u"Tags[0].^5green"), zo::PropViewNode::kRemove);
    for (const x::H<CmdRack>& rack : racks)
        EXPECT_TRUE(rack->tags.empty());

    // Remove leaves the clipboard alone, so this paste brings back the "red" that was cut and not
    // the "green" just removed.
    Choose(Row(u"<root>"), zo::PropViewNode::kPaste);
    for (const x::H<CmdRack>& rack : racks)
        EXPECT_EQ(Names(*rack), (std::vector<std::string>{"red"}));
}

TEST_F(PropertyCommands, TheColourRowOpensTheSelectorOverTheRoot)
{
    // The vector comes first, while no dialog is open yet; after the colour's selector the check
    // for null could not hold.
    Choose(Row(u"place"), zo::PropViewNode::kCustomEditor);
    EXPECT_EQ(panel->modalChild, nullptr) << "no custom editor for a vector";
    Choose(Row(u"tint"), zo::PropViewNode::kCustomEditor);
    auto* selector = dynamic_cast<ui_ColorDialog::ColorSelector*>(panel->modalChild.GetPtr());
    ASSERT_NE(selector, nullptr);
    // At 130 with a width of 380, the dialog has its middle at x = 130 + 190 = 320.
    EXPECT_EQ(selector->GetDialog()->pos.GetValue().x, 130);
    EXPECT_EQ(selector->GetDialog()->size.GetValue().x, 380);
    // The selector opens with the tint's present value, which is all ones from the initialiser in
    // CmdRack.
    EXPECT_EQ(selector->GetText(), u"(1.000000, 1.000000, 1.000000, 1.000000)");
}

TEST_F(PropertyCommands, AClipboardObjectWithoutAFactoryPastesNothingAndSaysWhy)
{
    // CmdSeal derives from CmdTag, so the list accepts it by type; what it lacks is a way to make
    // a new one, because it is registered as abstract.
    x::H<CmdSeal> seal(new CmdSeal);
    panel->SetClipboardObject(seal.GetPtr());
    test::LogCapture log;
    Choose(Row(u"<root>"), zo::PropViewNode::kPaste);
    // Two tags each means that the failed paste added nothing, not even an empty entry.
    for (const x::H<CmdRack>& rack : racks)
        EXPECT_EQ(rack->tags.size(), 2u);
    EXPECT_NE(log.Text().find("CmdSeal"), std::string::npos) << log.Text();
    Choose(Row(u"<root>"), zo::PropViewNode::kPasteReference);
    EXPECT_EQ(racks[1]->tags.back().GetPtr(), seal.GetPtr()) << "a reference needs no copy";
}

} // namespace

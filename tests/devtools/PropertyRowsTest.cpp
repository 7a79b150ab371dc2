// The property view's rows from fixture classes: children and properties merged across
// objects, names after ".^5", empty child slots, editors by value type, filling once;
// and the value editors: writing only a changed text, "<N/A>" for disagreeing entries,
// one message box per failed entry, Enter and Escape applying, the number field.
#include "PropertyPanelFixture.h"

#include "base/xClassBuilder.h"
#include "devtools/uiColorSelector.h"
#include "devtools/uiSpinnerPropEdit.h"
#include "devtools/zoCompactStringEditor.h"
#include "devtools/zoFileViewNode.h"
#include "devtools/zoPropViewNode.h"
#include "devtools/zoPropertyPanel.h"
#include "devtools/zoTexRegionEditor.h"
#include "script/console/zoEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::Narrow;

// Gives the box rows their names: the value of name becomes the text after ".^5" in the row of the
// slot that holds the box.
class RowsBox : public x::ImplementType<RowsBox> {
public:
    std::u16string name;
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"RowsBox", &x::NewObject<RowsBox>);
        cls.AddPublicProperty(u"name", &RowsBox::name, u"the box's name");
    }
};

class RowsPlain : public x::ImplementType<RowsPlain> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"RowsPlain", &x::NewObject<RowsPlain>); }
};

// Shares the names Box, count, label and size with RowsCrate so that rows can merge, and keeps
// Plain, Items, width and open to itself. The order of the calls in DescribeClass is the order of
// the rows the tests expect, children before properties.
class RowsShelf : public x::ImplementType<RowsShelf> {
public:
    x::H<RowsBox> box;
    x::H<RowsPlain> plain;
    std::vector<x::H<RowsBox>> items;
    int32_t count = 0;
    float width = 0;
    std::u16string label;
    bool open = false;
    std::u16string size;
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"RowsShelf", &x::NewObject<RowsShelf>);
        cls.AddChildHandle(u"Box", &RowsShelf::box, u"the shelf's box");
        cls.AddChildHandle(u"Plain", &RowsShelf::plain, u"");
        cls.AddChildHandleList(u"Items", &RowsShelf::items, u"");
        cls.AddPublicProperty(u"count", &RowsShelf::count, u"how many");
        cls.AddPublicProperty(u"width", &RowsShelf::width, u"");
        cls.AddPublicProperty(u"label", &RowsShelf::label, u"");
        cls.AddPublicProperty(u"open", &RowsShelf::open, u"");
        cls.AddPublicProperty(u"size", &RowsShelf::size, u"");
    }
};

// The second class of the merge. It is a separate type from RowsShelf, and the rows are matched by
// the names given in DescribeClass; code is found here alone, so its row has one entry and comes
// last. size is a number here and text in the shelf, which gives one merged row two value types.
class RowsCrate : public x::ImplementType<RowsCrate> {
public:
    x::H<RowsBox> box;
    int32_t count = 0;
    std::u16string label;
    int32_t size = 0;
    std::u16string code;
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"RowsCrate", &x::NewObject<RowsCrate>);
        cls.AddChildHandle(u"Box", &RowsCrate::box, u"");
        cls.AddPublicProperty(u"count", &RowsCrate::count, u"");
        cls.AddPublicProperty(u"label", &RowsCrate::label, u"");
        cls.AddPublicProperty(u"size", &RowsCrate::size, u"");
        cls.AddPublicProperty(u"code", &RowsCrate::code, u"");
    }
};

// Carries the two values whose custom editors are tested below, a colour and a texture region; new
// lamps start with equal values.
class RowsLamp : public x::ImplementType<RowsLamp> {
public:
    x::Color4_<float> tint{1, 0, 0, 1};
    x::Vector4_<float> texRgn{0, 0, 1, 1};
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"RowsLamp", &x::NewObject<RowsLamp>);
        cls.AddPublicProperty(u"tint", &RowsLamp::tint, u"");
        cls.AddPublicProperty(u"texRgn", &RowsLamp::texRgn, u"");
    }
};

class PropertyRows : public test::PropertyPanelFixture {
protected:
    void SetUp() override
    {
        PropertyPanelFixture::SetUp();
        shelf = new RowsShelf;
        crate = new RowsCrate;
        shelf->box = new RowsBox;
        shelf->box->name = u"Left";
        // Left without a name, so its row must merge with the shelf's box "Left" by the slot name
        // alone.
        crate->box = new RowsBox;
        shelf->items = {x::H<RowsBox>(new RowsBox), x::H<RowsBox>(new RowsBox)};
        shelf->items[1]->name = u"second";
    }

    // Opens the property view of the shelf and the crate, both read from one file.
    zo::PropViewNode* OpenBoth()
    {
        panel->AddFileObject(u"store\\both.xml", shelf.GetPtr());
        panel->AddFileObject(u"store\\both.xml", crate.GetPtr());
        File()->Activate();
        return Row(0);
    }
    // Item 2 is the file row because the root is item 0 and the folder store is item 1; a file in
    // another folder could shift it.
    zo::FileViewNode* File() const { return dynamic_cast<zo::FileViewNode*>(panel->GetFileTree()->GetItem(2)); }
    zo::PropViewNode* Row(int32_t index) const
    {
        return dynamic_cast<zo::PropViewNode*>(panel->GetPropertyTree()->GetItem(index));
    }
    // Matches the whole text, the ".^5" included, and returns the first such row or nullptr. Tests
    // use the nullptr to show that a row is absent, as with "Items[2]".
    zo::PropViewNode* Row(const std::u16string& text) const
    {
        for (int32_t i = 0; i < panel->GetPropertyTree()->GetItemCount(); ++i)
            if (zo::PropViewNode* row = Row(i); row && row->text.str == text)
                return row;
        return nullptr;
    }
    // Each row: indentation, text, the count of its entries, and the type label or the
    // kind of editor.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < panel->GetPropertyTree()->GetItemCount(); ++i) {
            zo::PropViewNode* row = Row(i);
            std::string line(size_t(row->depth) * 2, ' ');
            line += Narrow(row->text.str);
            // count, an integer in both classes, gives "  count #2 spin"; an editor of neither
            // kind adds no word to the line.
            if (row->leaf) {
                line += " #" + std::to_string(row->properties.size());
                line += dynamic_cast<ui::SpinnerPropEdit*>(row->editor.GetPtr()) ? " spin" : "";
                line += dynamic_cast<zo::CompactStringEditor*>(row->editor.GetPtr()) ? " text" : "";
            } else {
                line += " #" + std::to_string(row->objects.size()) + " " + Narrow(row->typeLabel->text.str);
            }
            out.push_back(line);
        }
        return out;
    }
    // The message boxes shown over the panel, newest first.
    int32_t MessageBoxes() const
    {
        int32_t n = 0;
        // Each box keeps the window that was modal before it in savedModal, so following that from
        // the panel's modalChild counts the boxes; none gives 0.
        for (ui::Window* box = panel->modalChild.GetPtr(); box; box = box->savedModal.GetPtr())
            ++n;
        return n;
    }
    void Frame()
    {
        ui::EventList events;
        panel->Update(events);
    }

    x::H<RowsShelf> shelf;
    x::H<RowsCrate> crate;
};

// The counts show where each row came from: Box, count, label and size have an entry from both
// objects, width and open from the shelf, code from the crate. Plain counts 0 because its slot is
// empty. size, text in one class and a number in the other, gets the text editor.
TEST_F(PropertyRows, TwoClassesMergeByNameUnderOneRootWithNamesEmptySlotsAndEditorsByType)
{
    zo::PropViewNode* root = OpenBoth();
    EXPECT_EQ(Narrow(root->typeLabel->text.str), "RowsShelf") << "the first object's class";
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "<root> #2 RowsShelf",
                          "  Box.^5Left #2 RowsBox",   // the crate's nameless box merges before the '.'
                          "  Plain #0 <N/A>",
                          "  Items[0] #1 RowsBox",     // an empty name shows the element alone
                          "  Items[1].^5second #1 RowsBox",
                          "  count #2 spin",
                          "  width #1 spin",
                          "  label #2 text",
                          "  open #1 text",
                          "  size #2 text",
                          "  code #1 text",
                      }));
    EXPECT_EQ(Row(u"count")->description, u"how many");
    EXPECT_EQ(Row(u"Box.^5Left")->description, u"the shelf's box");

    zo::PropViewNode* plain = Row(u"Plain");
    plain->Expand();
    EXPECT_EQ(plain->text.color.GetValue().g, 0) << "an empty slot turns red when expanded";
    EXPECT_EQ(plain->text.color.GetValue().r, 1);

    Frame();   // lays the rows out and reads the editors once
    zo::PropViewNode* count = Row(u"count");
    // The column is measured from the root's left edge, not from each row's own, so rows at
    // different depths share it.
    const float column = Row(0)->screenPos.x + zo::PropViewNode::kValueColumn;
    EXPECT_EQ(count->editor->screenPos.x, column);
    EXPECT_EQ(Row(u"Box.^5Left")->typeLabel->screenPos.x, column) << "values line up in one column";
    EXPECT_EQ(count->editor->screenPos.y, count->screenPos.y);
}

TEST_F(PropertyRows, ARowFillsOnceUntilTheViewIsUpdated)
{
    OpenBoth();
    zo::PropViewNode* box = Row(u"Box.^5Left");
    box->Expand();
    const std::vector<std::string> expanded = Rows();
    // Index 2 follows the root and the box; the four spaces are depth 2, and the count is 2
    // because both boxes have a name property.
    EXPECT_EQ(expanded[2], "    name #2 text");
    box->Collapse();
    box->Expand();
    EXPECT_EQ(Rows(), expanded) << "a second expansion does not fill again";

    shelf->items.push_back(x::H<RowsBox>(new RowsBox));
    EXPECT_EQ(Row(u"Items[2]"), nullptr);
    panel->UpdatePropertyView();
    EXPECT_NE(Row(u"Items[2]"), nullptr) << "the update refills the root";
    EXPECT_EQ(Narrow(panel->GetStatusText()), Narrow(u"Текущее окно свойств обновлено"));
}

TEST_F(PropertyRows, AnEqualTextWritesNothingAndAChangedOneReachesEveryMergedObject)
{
    shelf->label = u"oak";
    crate->label = u"pine";
    OpenBoth();
    // This update is what makes the editors read their properties, so it must come before GetText.
    Frame();
    zo::Editor* editor = Row(u"label")->editor.GetPtr();
    EXPECT_EQ(editor->GetText(), u"<N/A>") << "the entries disagree";

    // The text is still the "<N/A>" that was read, so Apply must skip the write; otherwise both
    // labels would become "<N/A>" literally.
    editor->Apply();
    EXPECT_EQ(shelf->label, u"oak");
    EXPECT_EQ(crate->label, u"pine");
    EXPECT_TRUE(manager.modified.empty()) << "an unchanged text writes and marks nothing";

    editor->SetText(u"elm");
    editor->Apply();
    EXPECT_EQ(shelf->label, u"elm");
    EXPECT_EQ(crate->label, u"elm");
    EXPECT_EQ(editor->GetText(), u"elm");
    // The same file is listed twice because each of the two written objects marks it.
    EXPECT_EQ(manager.modified, (std::vector<std::string>{"store\\both.xml", "store\\both.xml"}));
    EXPECT_TRUE(File()->IsModified());
}

TEST_F(PropertyRows, ATextOneEntryCannotTakeShowsOneBoxAndStillReachesTheOthers)
{
    OpenBoth();
    Frame();
    zo::Editor* editor = Row(u"size")->editor.GetPtr();   // the shelf's is text, the crate's a number
    // "wide" fits the shelf's text but is no number. The entries are written one by one, so the
    // failure on the crate leaves its size at 0, raises one box and neither stops nor undoes the
    // shelf's write.
    editor->SetText(u"wide");
    editor->Apply();
    EXPECT_EQ(shelf->size, u"wide");
    EXPECT_EQ(crate->size, 0);
    EXPECT_EQ(MessageBoxes(), 1);
    EXPECT_EQ(editor->GetText(), u"<N/A>") << "the objects now disagree";

    x::H<ui::GfxDialog> box(x::DynamicCast<ui::GfxDialog>(panel->modalChild.GetPtr()));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->buttonOk->text.str, u"Ok");
    EXPECT_FALSE(box->label->text.str.empty()) << "the property's error text";
}

TEST_F(PropertyRows, EnterAndEscapeApplyAClickDoesNotAndDeselectingApplies)
{
    OpenBoth();
    Frame();
    auto* editor = dynamic_cast<zo::CompactStringEditor*>(Row(u"code")->editor.GetPtr());
    ASSERT_NE(editor, nullptr);
    ui::EventList events;

    // The cases run on one editor in this order: A1 is typed and clicked without being written, so
    // code is still empty when A2 is typed and confirmed.
    struct Case {
        const char* why;
        std::u16string typed;
        // The flag passed to OnPress tells the two apart: true for a click, false for Enter.
        void (*act)(ui::GfxEdit&, ui::EventList&);
        std::u16string written;
    } cases[] = {
        {"a click keeps the text unwritten", u"A1", [](ui::GfxEdit& e, ui::EventList& l) { e.OnPress(l, true); }, u""},
        {"Enter writes it", u"A2", [](ui::GfxEdit& e, ui::EventList& l) { e.OnPress(l, false); }, u"A2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        editor->GetEdit()->SetString(c.typed);
        c.act(*editor->GetEdit(), events);
        EXPECT_EQ(crate->code, c.written);
    }

    editor->GetEdit()->SetString(u"B7");
    Row(u"code")->OnDeselect();
    EXPECT_EQ(crate->code, u"B7") << "leaving the row applies";

    editor->GetEdit()->SetString(u"C3");
    // One Escape does both parts in order: the typed text is written, then the view closes, so the
    // key is no way to discard an edit.
    editor->GetEdit()->OnEscape(events);
    EXPECT_EQ(crate->code, u"C3");
    EXPECT_FALSE(panel->IsPropertyViewShown()) << "then the panel takes Escape back to the file view";
}

TEST_F(PropertyRows, TheNumberFieldIgnoresNotApplicableAndWritesItsValue)
{
    // Unequal values make the row's text "<N/A>", which is not a number; the field must keep its
    // starting 0 rather than take it.
    shelf->count = 4;
    crate->count = 5;
    OpenBoth();
    Frame();
    auto* spin = dynamic_cast<ui::SpinnerPropEdit*>(Row(u"count")->editor.GetPtr());
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetText(), u"0") << "\"<N/A>\" leaves the field as it was";
    spin->SetText(u"12");
    EXPECT_EQ(spin->GetField()->value, 12);
    EXPECT_EQ(spin->GetField()->Edit->GetText(), u"12");
    spin->SetText(u"<N/A>");
    EXPECT_EQ(spin->GetText(), u"12");

    ui::EventList events;
    // The typed 7 passes from Edit to the field and through the editor to both objects, replacing
    // the unequal 4 and 5.
    spin->GetField()->Edit->SetString(u"7");
    spin->GetField()->Edit->OnPress(events, false);   // Enter confirms the field, the editor writes
    EXPECT_EQ(shelf->count, 7);
    EXPECT_EQ(crate->count, 7);

    auto* width = dynamic_cast<ui::SpinnerPropEdit*>(Row(u"width")->editor.GetPtr());
    width->SetText(u"2.5");
    EXPECT_EQ(width->GetField()->value, 2.5f);
}

// The custom editors over the properties of two lamps, as their dialogs host them.
class CustomEditors : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        MakeAll();
        for (x::H<RowsLamp>& lamp : lamps) {
            lamp = new RowsLamp;
            x::ObjectManipulator m = lamp->GetManipulator();
            // The nullptr stands where a file row would be: these properties were opened from no
            // file, so a write has no row to mark.
            tints.emplace_back(m.FindProperty(u"tint"), nullptr);
            regions.emplace_back(m.FindProperty(u"texRgn"), nullptr);
        }
    }
    void TearDown() override
    {
        // The lists refer to properties of the lamps, so they are emptied while the lamps still
        // exist and before the base is torn down.
        tints.clear();
        regions.clear();
        ui::Window::ResetFocusAndCapture();
        DeviceFixture::TearDown();
    }
    x::H<RowsLamp> lamps[2];
    zo::PropertyList tints;
    zo::PropertyList regions;
};

TEST_F(CustomEditors, TheColourSelectorOpensOnTheColourOkWritesItAndCancelWritesNothing)
{
    lamps[1]->tint = {1, 0, 0, 1};
    x::H<ui::Window> root(new ui::Window);
    x::H<ui_ColorDialog::ColorSelector> selector(new ui_ColorDialog::ColorSelector(&tints, {130, 125}, {380, 230}));
    selector->ShowModal(root.GetPtr());
    selector->Refresh();
    EXPECT_EQ(selector->GetText(), u"(1.000000, 0.000000, 0.000000, 1.000000)") << "the text round trip";

    // Builds the click event by hand and passes it through UpdateSelf, so the dialog's reaction is
    // tested without mouse input.
    auto click = [&](ui::GfxButton* button) {
        ui::EventList events;
        ui::Append(events, {0, 0, ui::kEventClick, button});
        selector->UpdateSelf(events);
    };
    selector->SetText(u"(0.000000, 0.500000, 1.000000, 0.250000)");
    click(selector->GetDialog()->cancelButton.GetPtr());
    EXPECT_EQ(lamps[0]->tint.g, 0) << "Cancel writes nothing";
    EXPECT_FALSE(selector->IsActiveModal());

    selector->ShowModal(root.GetPtr());
    selector->SetText(u"(0.000000, 0.500000, 1.000000, 0.250000)");
    click(selector->GetDialog()->okButton.GetPtr());
    for (const x::H<RowsLamp>& lamp : lamps) {
        EXPECT_EQ(lamp->tint.g, 0.5f);
        EXPECT_EQ(lamp->tint.a, 0.25f);
    }
    EXPECT_FALSE(selector->IsActiveModal()) << "Ok ends the modal state";
}

TEST_F(CustomEditors, TheRegionIsTakenWithOrderedCornersAndOnlyItsDialogApplies)
{
    x::H<zo::Texture> texture(new zo::Texture(64, 32, pf::D3DFMT_A8R8G8B8, pf::D3DPOOL_MANAGED, false));
    x::H<zo::TexRegionEditor> editor(new zo::TexRegionEditor(texture.GetPtr(), &regions));
    // Without auto-commit, Enter further down writes nothing; the region reaches the lamps through
    // Apply.
    EXPECT_FALSE(editor->IsAutoCommit());
    editor->Refresh();
    // The region changes after a first Refresh, so the second must read it anew. Both lamps get
    // the same value and so agree.
    lamps[0]->texRgn = lamps[1]->texRgn = {0, 0, 0.5f, 1};
    editor->Refresh();
    EXPECT_EQ(editor->GetRegionEditor()->selection.z, 0.5f) << "it shows the property's region";
    // The corners are given as x, y and z, w. Sorting each axis turns 0.75 and 0.25 into 0.25 to
    // 0.75, and 0.5 and 0.125 into 0.125 to 0.5, which is the text expected below.
    editor->GetRegionEditor()->SetSelection({0.75f, 0.5f, 0.25f, 0.125f});   // dragged up and to the left
    EXPECT_EQ(editor->GetText(), u"(0.250000, 0.125000, 0.750000, 0.500000)");

    ui::EventList events;
    editor->OnPress(events, false);
    EXPECT_EQ(lamps[0]->texRgn.x, 0) << "Enter does not apply it";
    editor->Apply();
    for (const x::H<RowsLamp>& lamp : lamps) {
        EXPECT_EQ(lamp->texRgn.x, 0.25f);
        EXPECT_EQ(lamp->texRgn.w, 0.5f);
    }
}

} // namespace

// The method call dialog over fixture machines, opened from the row menu's "Methods":
// a method without arguments called on each merged object in order, values that differ
// between the objects left as they are, an object argument chosen among its class and the
// classes derived from it, and the row rebuilt after the call.
#include "PropertyPanelFixture.h"

#include "base/xClassBuilder.h"
#include "base/xMethod.h"
#include "devtools/zoFileViewNode.h"
#include "devtools/zoMethodExecDlg.h"
#include "devtools/zoPropViewNode.h"
#include "devtools/zoPropertyPanel.h"
#include "platform/os/pfUtf8.h"
#include "script/console/zoEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace {

using test::Narrow;

// The objects whose methods ran, in the order they ran.
std::vector<x::ManipulatedObject*> g_mthCalls;

// Runs the method call dialog against small classes registered through their DescribeClass
// functions. Open puts objects into the property panel and hands back the root row, Choose sends
// that row a menu event and returns the modal dialog it brings up, Argument reaches an editor row
// inside it, and Execute feeds the dialog a click. Poke and Bump append their object to the shared
// list g_mthCalls, so a test can compare which objects ran and in what order. The fixture empties
// that list before and after each test.
class MthPart : public x::ImplementType<MthPart> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"MthPart", &x::NewObject<MthPart>); }
};

// The second template argument is the base class, so MthPart, MthGear and MthCog form a chain
// while MthBolt is a separate branch.
class MthGear : public x::ImplementType<MthGear, MthPart> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"MthGear", &x::NewObject<MthGear>); }
};

// Two levels below MthPart, the declared argument class. The last test picks this one, so finding
// it in the list shows that the choice was used and not the declared class.
class MthCog : public x::ImplementType<MthCog, MthGear> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"MthCog", &x::NewObject<MthCog>); }
};

class MthBolt : public x::ImplementType<MthBolt, MthPart> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"MthBolt", &x::NewObject<MthBolt>); }
};

// Two classes with the same methods at the same places: "AddParts", "Poke", "Bump".
template <class Self>
class MthWorks : public x::ImplementType<Self> {
public:
    std::vector<x::H<MthPart>> parts;
    // Starts at zero, so after one Bump it equals the argument that was passed.
    int32_t total = 0;
    void Poke() { g_mthCalls.push_back(this); }
    // Leaves two traces: the sum shows which value arrived, the call list shows which object
    // received it.
    void Bump(int32_t by)
    {
        total += by;
        g_mthCalls.push_back(this);
    }
    // Shared by both machine classes so that their methods sit at the same indices. The order of
    // the calls below is what MthMethod counts on: a method registered earlier would shift the
    // later ones.
    static void Describe(x::StdClass& cls, const char16_t* name)
    {
        cls.Register(name, &x::NewObject<Self>);
        // No method called "AddParts" is registered by hand; registering the child list under
        // "Parts" supplies it, and since this comes first it takes index 0.
        cls.AddChildHandleList(u"Parts", &Self::parts, u"");
        cls.AddMethod(new x::StdClassMethod<void, void>(u"Poke", u"", u"", &Self::Poke));
        cls.AddMethod(new x::StdClassMethod<void, int32_t>(u"Bump", u"", u"by", &Self::Bump));
        cls.AddPublicProperty(u"total", &Self::total, u"");
    }
};

class MthMachine : public MthWorks<MthMachine> {
public:
    static void DescribeClass(x::StdClass& cls) { Describe(cls, u"MthMachine"); }
};

class MthPress : public MthWorks<MthPress> {
public:
    static void DescribeClass(x::StdClass& cls) { Describe(cls, u"MthPress"); }
};

// Indices in the registration order of Describe. Choose adds them to kMethod, so kBump is sent as
// kMethod + 2.
enum MthMethod : int32_t { kAddParts = 0, kPoke = 1, kBump = 2 };

class MethodDialog : public test::PropertyPanelFixture {
protected:
    void SetUp() override
    {
        PropertyPanelFixture::SetUp();
        g_mthCalls.clear();
    }
    void TearDown() override
    {
        PropertyPanelFixture::TearDown();
        // The entries are raw pointers that keep no object alive, so they are dropped here instead
        // of staying behind after the test's objects are gone.
        g_mthCalls.clear();
    }

    // The property view of the objects, all read from one file; its root row.
    zo::PropViewNode* Open(const std::vector<x::ManipulatedObject*>& objects)
    {
        // All objects go under one file name, so a single file row stands for them and activating
        // it shows them merged.
        for (x::ManipulatedObject* object : objects)
            panel->AddFileObject(u"works.xml", object);
        // Activating the file's row fills the property tree, so this has to come before the search
        // for the root row.
        dynamic_cast<zo::FileViewNode*>(panel->GetFileTree()->GetItem(1))->Activate();
        return Row(u"<root>");
    }
    // Scans the rows from the top and returns the first whose text matches exactly. Rows of other
    // types are passed over, and a null result lets a test state that a row does not exist.
    zo::PropViewNode* Row(const std::u16string& text) const
    {
        ui::GfxTreeView* tree = panel->GetPropertyTree();
        for (int32_t i = 0; i < tree->GetItemCount(); ++i)
            if (auto* row = dynamic_cast<zo::PropViewNode*>(tree->GetItem(i)); row && row->text.str == text)
                return row;
        return nullptr;
    }
    // The dialog that choosing the method in the row's menu shows over the panel.
    zo::MethodExecDlg* Choose(zo::PropViewNode* row, int32_t method)
    {
        // Sends the event a choice in the menu would send, without opening the menu.
        row->HandleEvent({zo::PropViewNode::kMethod + method, 0, ui::kEventRowClicked, nullptr});
        // Null when the panel has no modal child or it is of another type, which is why the tests
        // assert on the result before using it.
        return dynamic_cast<zo::MethodExecDlg*>(panel->modalChild.GetPtr());
    }
    static zo::MethodArgListNode* Argument(zo::MethodExecDlg* dialog, int32_t index)
    {
        return dynamic_cast<zo::MethodArgListNode*>(dialog->GetArgumentList()->GetItem(index));
    }
    // Hands the dialog a click that names buttonOk as its sender, so no mouse position or frame is
    // involved.
    static void Execute(zo::MethodExecDlg* dialog)
    {
        ui::EventList events;
        ui::Append(events, {0, 0, ui::kEventClick, dialog->buttonOk.GetPtr()});
        dialog->UpdateSelf(events);
    }
    // The argument text is stored with the class's method, not with an object, so one call sets
    // the value for all objects of that class.
    static void SetBumpBy(x::Class* cls, const char16_t* value)
    {
        cls->FindMethod(u"Bump")->GetArgument(0)->SetText(value);
    }

};

TEST_F(MethodDialog, AMethodWithoutArgumentsRunsOnEveryMergedObjectInOrder)
{
    x::H<MthMachine> machines[3] = {x::H<MthMachine>(new MthMachine), x::H<MthMachine>(new MthMachine),
                                    x::H<MthMachine>(new MthMachine)};
    zo::PropViewNode* root = Open({machines[0].GetPtr(), machines[1].GetPtr(), machines[2].GetPtr()});
    // Held by a handle because the dialog is still queried after Execute has closed it.
    x::H<zo::MethodExecDlg> dialog = Choose(root, kPoke);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->label->text.str, u"Poke");
    EXPECT_EQ(dialog->GetArgumentList()->GetItemCount(), 0);
    EXPECT_EQ(dialog->size.GetValue().x, 440);
    EXPECT_EQ(dialog->size.GetValue().y, 260);
    // Compares a difference of two screen positions, so the result does not depend on where the
    // dialog was centred.
    EXPECT_EQ(dialog->GetArgumentList()->screenPos - dialog->screenPos, (x::Vector2_<float>{20, 25}))
        << "the list moves with the centred dialog";
    EXPECT_EQ(dialog->buttonOk->text.str, u"Execute");
    EXPECT_TRUE(dialog->buttonOk->IsVisible());
    EXPECT_FALSE(dialog->buttonCancel->IsVisible());
    EXPECT_TRUE(g_mthCalls.empty()) << "nothing runs before Execute";

    Execute(dialog.GetPtr());
    EXPECT_EQ(g_mthCalls, (std::vector<x::ManipulatedObject*>{machines[0].GetPtr(), machines[1].GetPtr(),
                                                               machines[2].GetPtr()}));
    EXPECT_FALSE(dialog->IsActiveModal()) << "Execute closes the dialog";
    // One entry per object, not per file: three machines from works.xml give the same name three
    // times.
    EXPECT_EQ(manager.modified, (std::vector<std::string>(3, "works.xml")));
}

TEST_F(MethodDialog, AValueTheObjectsDisagreeOnIsNotApplicableAndLeftAsEachHoldsIt)
{
    x::H<MthMachine> machine(new MthMachine);
    x::H<MthPress> press(new MthPress);
    // Different values for the two classes, set before the dialog opens, are what make the merged
    // argument disagree.
    SetBumpBy(MthMachine::GetStaticClass(), u"3");
    SetBumpBy(MthPress::GetStaticClass(), u"5");
    zo::PropViewNode* root = Open({machine.GetPtr(), press.GetPtr()});

    x::H<zo::MethodExecDlg> dialog = Choose(root, kBump);
    ASSERT_NE(dialog, nullptr);
    zo::MethodArgListNode* by = Argument(dialog.GetPtr(), 0);
    ASSERT_NE(by, nullptr);
    EXPECT_EQ(by->text.str, u"by");
    auto* edit = dynamic_cast<zo::MethodArgStringEditor*>(by->editor.GetPtr());
    ASSERT_NE(edit, nullptr);
    // 3 and 5 cannot be shown as one value. Executing with this text untouched leaves each class
    // its own argument, so the totals become 0 + 3 = 3 and 0 + 5 = 5.
    EXPECT_EQ(edit->GetText(), u"<N/A>");
    Execute(dialog.GetPtr());
    EXPECT_EQ(machine->total, 3);
    EXPECT_EQ(press->total, 5);
    EXPECT_EQ(g_mthCalls, (std::vector<x::ManipulatedObject*>{machine.GetPtr(), press.GetPtr()}));

    dialog = Choose(root, kBump);
    ASSERT_NE(dialog, nullptr);
    // Fetched again because the earlier editor belongs to the previous dialog.
    edit = dynamic_cast<zo::MethodArgStringEditor*>(Argument(dialog.GetPtr(), 0)->editor.GetPtr());
    // A typed value replaces both stored ones: 3 + 10 = 13 and 5 + 10 = 15.
    edit->GetEdit()->SetString(u"10");
    Execute(dialog.GetPtr());
    EXPECT_EQ(machine->total, 13) << "a typed value reaches every object";
    EXPECT_EQ(press->total, 15);
}

TEST_F(MethodDialog, AnObjectArgumentOffersItsClassHierarchyAndEachObjectGetsANewOneShownInTheRebuiltRow)
{
    x::H<MthMachine> machines[3] = {x::H<MthMachine>(new MthMachine), x::H<MthMachine>(new MthMachine),
                                    x::H<MthMachine>(new MthMachine)};
    zo::PropViewNode* root = Open({machines[0].GetPtr(), machines[1].GetPtr(), machines[2].GetPtr()});
    // Establishes that there is no child row yet, so the row found after the call must come from
    // the call.
    ASSERT_EQ(Row(u"Parts[0]"), nullptr);

    x::H<zo::MethodExecDlg> dialog = Choose(root, kAddParts);
    ASSERT_NE(dialog, nullptr);
    zo::MethodArgListNode* argument = Argument(dialog.GetPtr(), 0);
    ASSERT_NE(argument, nullptr);
    EXPECT_EQ(argument->text.str, u"NewObject");
    auto* combo = dynamic_cast<zo::MethodArgComboEditor*>(argument->editor.GetPtr());
    ASSERT_NE(combo, nullptr);
    std::vector<std::string> offered;
    for (int32_t i = 0; i < combo->GetCombo()->menu->GetItemCount(); ++i)
        offered.push_back(Narrow(combo->GetCombo()->menu->GetItem(i)->text.str));
    // the declared class first, each class before the classes derived from it
    const auto at = [&](const char* name) { return std::find(offered.begin(), offered.end(), name) - offered.begin(); };
    ASSERT_EQ(offered.size(), 4u);
    EXPECT_EQ(offered[0], "MthPart");
    EXPECT_LT(at("MthGear"), at("MthCog"));
    // The lookup yields the list's size, 4, for a missing name, so a smaller result means the
    // class is offered. Its place among the others is left open.
    EXPECT_LT(at("MthBolt"), 4);
    EXPECT_EQ(combo->GetText(), u"MthPart") << "the declared class is chosen first";
    EXPECT_EQ(combo->GetCommittedText(), u"") << "never read from the argument";

    combo->GetCombo()->SetSelectedItem(int32_t(at("MthCog")));
    Execute(dialog.GetPtr());
    std::vector<MthPart*> made;
    for (const x::H<MthMachine>& machine : machines) {
        ASSERT_EQ(machine->parts.size(), 1u);
        // Compares the exact class; a derived or base class would not pass.
        EXPECT_EQ(machine->parts[0]->GetClass(), MthCog::GetStaticClass());
        made.push_back(machine->parts[0].GetPtr());
    }
    // Different pointers show that the machines do not share one new part.
    EXPECT_NE(made[0], made[1]);
    EXPECT_NE(made[1], made[2]);
    EXPECT_NE(Row(u"Parts[0]"), nullptr) << "the row lists the new child without an update of the view";
    EXPECT_EQ(manager.modified.size(), 3u);
    // the object the argument held, shown by the low half of its address
    EXPECT_TRUE(std::regex_match(pf::Utf16ToUtf8(combo->GetText()), std::regex("MthCog@[0-9A-F]{8}")))
        << Narrow(combo->GetText());

    // The earlier pick of MthCog is not carried over: with the combo untouched in the new dialog,
    // the second part is a plain MthPart.
    dialog = Choose(root, kAddParts);
    ASSERT_NE(dialog, nullptr);
    Execute(dialog.GetPtr());
    EXPECT_EQ(machines[1]->parts.size(), 2u) << "an unchanged choice still passes a new object";
    EXPECT_EQ(machines[1]->parts[1]->GetClass(), MthPart::GetStaticClass());
}

} // namespace

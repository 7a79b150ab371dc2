/*
 * Tests the generic access to objects that tools use: listing, adding and removing children,
 * reading and writing properties, and calling methods by name. The small classes below describe
 * themselves to the class registry in DescribeClass, and an ObjectManipulator taken from an
 * instance works on that instance through the description. The order of registration shows through
 * everywhere, as the order of the walk, the index of a property or method, and the first place
 * tried for a new child.
 */
#include "base/xManipulator.h"

#include "base/xClassBuilder.h"
#include "base/xFixedPool.h"
#include "base/xMemoryStream.h"
#include "platform/os/pfUtf8.h"
#include "tests/base/ChildKinds.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

// The child type that the handle properties accept. In the walk test the order of the Sorted
// property follows tag.
class Leaf : public x::ImplementType<Leaf> {
public:
    int32_t tag = 0;
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"ManipLeaf", &x::NewObject<Leaf>);
        cls.AddPublicProperty(u"Tag", &Leaf::tag, u"the leaf's number");
    }
};

// Unrelated to Leaf, so that properties made for leaves have something to refuse.
class OtherLeaf : public x::ImplementType<OtherLeaf> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"ManipOtherLeaf", &x::NewObject<OtherLeaf>); }
};

// The element type of the Records property, whose objects live in the vector itself instead of
// behind handles.
class Record : public x::ImplementType<Record> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"ManipRecord", &x::NewObject<Record>); }
};

// Every kind of child property, in this order.
class Holder : public test::ChildKinds<Holder, Leaf, Record> {
public:
    float speed = 1.5f;
    x::Vector3_<float> where{1, 2, 3};

    // Stores the bare pointer and takes no ownership, so the caller keeps the leaf alive.
    void Link(Leaf* leaf) { linked.push_back(leaf); }
    void Grow(int32_t by) { grown += by; }
    // A running sum, so that a test can tell two calls of Grow from one.
    int32_t grown = 0;

    static void DescribeClass(x::StdClass& cls)
    {
        // Speed is registered first and so has property index 0. AddChildren comes before Grow, so
        // the generated Add methods take the lower method indices, beginning with AddOne at 0.
        cls.Register(u"ManipHolder", &x::NewObject<Holder>);
        cls.AddPublicProperty(u"Speed", &Holder::speed, u"metres a second");
        cls.AddPublicProperty(u"Where", &Holder::where);
        AddChildren(cls, u"Items", u"Queue", u"lives inside");
        cls.AddMethod(new x::StdClassMethod<void, int32_t>(u"Grow", u"grows it", u"by", &Holder::Grow));
    }
};

// Two lists of handles and nothing else.
class Lists : public x::ImplementType<Lists> {
public:
    // Both lists take the same type, so the tests can see which one is chosen when no property is
    // named.
    std::vector<x::H<Leaf>> first;
    std::vector<x::H<Leaf>> second;
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"ManipLists", &x::NewObject<Lists>);
        cls.AddChildHandleList(u"First", &Lists::first);
        cls.AddChildHandleList(u"Second", &Lists::second);
    }
};

x::H<Leaf> NewLeaf(int32_t tag)
{
    x::H<Leaf> leaf(new Leaf);
    leaf->tag = tag;
    return leaf;
}

// One stop of a walk. Children are compared by address, so an equal copy of a leaf would not
// match.
struct Visit {
    std::u16string label;
    x::ManipulatedObject* child;
    bool operator==(const Visit&) const = default;
};

// The position is kept in the ChildWalk and not in the manipulator, so a const manipulator is
// enough. End is tested before the first visit because there may be no children at all.
std::vector<Visit> WalkAll(const x::ObjectManipulator& manipulator)
{
    std::vector<Visit> seen;
    x::ChildWalk walk;
    for (manipulator.BeginChildren(walk); !manipulator.IsChildEnd(walk); manipulator.NextChild(walk))
        seen.push_back({manipulator.GetChildLabel(walk), manipulator.GetChild(walk)});
    return seen;
}

// Found by the test library through the argument's type and used in failure messages, which need
// narrow text.
void PrintTo(const Visit& v, std::ostream* os) { *os << pf::Utf16ToUtf8(v.label) << " " << v.child; }

TEST(Manipulator, WalksEveryKindOfChildInClassOrder)
{
    x::H<Holder> holder(new Holder);
    x::H<Leaf> a = NewLeaf(3), b = NewLeaf(1), c = NewLeaf(2), g = NewLeaf(9);
    holder->SetGuarded(g.GetPtr());
    holder->items = {a, b};
    holder->queue.push_back(c);
    // Given as tags 3, 1, 2; the walk must show them as 1, 2, 3, that is b, c, a.
    holder->sorted = {a, b, c};
    holder->linked = {c};
    holder->proxied.Get()->push_back(b);
    holder->records.resize(2);

    const x::ObjectManipulator manipulator = holder->GetManipulator();
    EXPECT_EQ(manipulator.GetClassName(), u"ManipHolder");
    // List entries carry an index counted from 0 within their property, single children the bare
    // property name. The same leaf may appear under several properties and is visited in each.
    const std::vector<Visit> expected = {
        {u"Embedded", &holder->embedded},
        {u"One", nullptr},   // a single handle always has its one place, null or not
        {u"Guarded", g.GetPtr()},
        {u"Items[0]", a.GetPtr()},     {u"Items[1]", b.GetPtr()},
        {u"Queue[0]", c.GetPtr()},
        {u"Sorted[0]", b.GetPtr()},    {u"Sorted[1]", c.GetPtr()},   {u"Sorted[2]", a.GetPtr()},
        {u"Linked[0]", c.GetPtr()},
        {u"Proxied[0]", b.GetPtr()},
        {u"Records[0]", &holder->records[0]}, {u"Records[1]", &holder->records[1]},
    };
    EXPECT_EQ(WalkAll(manipulator), expected);

    // What the walk tells about the place it stands on.
    x::ChildWalk walk;
    manipulator.BeginChildren(walk);
    EXPECT_EQ(manipulator.GetChildPropertyName(walk), u"Embedded");
    EXPECT_EQ(manipulator.GetChildPropertyDescription(walk), u"lives inside");
    manipulator.NextChild(walk);
    EXPECT_EQ(manipulator.GetChildClass(walk), Leaf::GetStaticClass());   // from the property: the child is null
    // The result is true when the walk ran to the end without finding the label, so false means
    // found and the walk stands on that child.
    ASSERT_FALSE(manipulator.SeekChildByLabel(u"Sorted[1]", walk));
    EXPECT_EQ(manipulator.GetChild(walk), c.GetPtr());
    EXPECT_EQ(manipulator.GetChildPropertyName(walk), u"Sorted");
    EXPECT_EQ(manipulator.GetChildClass(walk), Leaf::GetStaticClass());
    EXPECT_TRUE(manipulator.SeekChildByLabel(u"Sorted[3]", walk));
    EXPECT_TRUE(manipulator.IsChildEnd(walk));
    EXPECT_EQ(manipulator.FindChildByLabel(u"Proxied[0]"), b.GetPtr());
    EXPECT_EQ(manipulator.FindChildByLabel(u"proxied[0]"), nullptr);   // labels match exactly
}

TEST(Manipulator, EmptyPropertiesAreSkippedWithoutAVisit)
{
    x::H<Lists> lists(new Lists);
    const x::ObjectManipulator manipulator = lists->GetManipulator();
    x::ChildWalk walk;
    manipulator.BeginChildren(walk);
    EXPECT_TRUE(manipulator.IsChildEnd(walk));   // child properties, but no children

    x::H<Leaf> a = NewLeaf(1), b = NewLeaf(2);
    lists->second = {a, b};
    // The empty first list leaves no gap: the walk starts at the second, with index 0.
    EXPECT_EQ(WalkAll(manipulator), (std::vector<Visit>{{u"Second[0]", a.GetPtr()}, {u"Second[1]", b.GetPtr()}}));
}

TEST(Manipulator, AddingFindingAndRemovingChildren)
{
    x::H<Lists> lists(new Lists);
    x::ObjectManipulator manipulator = lists->GetManipulator();
    x::H<Leaf> leaf = NewLeaf(5);
    x::H<OtherLeaf> stranger(new OtherLeaf);

    // Accepted by both lists, it goes into the first one only.
    EXPECT_TRUE(manipulator.AddChild(leaf.GetPtr()));
    EXPECT_EQ(lists->first.size(), 1u);
    EXPECT_TRUE(lists->second.empty());
    // A named property is used even though another one already holds the leaf.
    EXPECT_TRUE(manipulator.AddChild(leaf.GetPtr(), u"Second"));
    EXPECT_EQ(lists->second.size(), 1u);
    EXPECT_FALSE(manipulator.AddChild(leaf.GetPtr(), u"Third"));
    EXPECT_FALSE(manipulator.AddChild(stranger.GetPtr()));        // quietly refused
    EXPECT_FALSE(manipulator.AddChild(stranger.GetPtr(), u"First"));

    // The stale entry shows that the vector is emptied before it is filled, also when nothing
    // fits.
    std::vector<std::u16string> names = {u"stale"};
    manipulator.FindChildPropertiesFor(leaf.GetPtr(), names);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"First", u"Second"}));
    manipulator.FindChildPropertiesFor(stranger.GetPtr(), names);
    EXPECT_TRUE(names.empty());

    EXPECT_TRUE(manipulator.HasChild(leaf.GetPtr()));
    EXPECT_FALSE(manipulator.HasChild(stranger.GetPtr()));
    EXPECT_FALSE(manipulator.RemoveChild(stranger.GetPtr()));
    EXPECT_TRUE(manipulator.RemoveChild(leaf.GetPtr()));   // from the first list that has it
    EXPECT_TRUE(lists->first.empty());
    EXPECT_EQ(lists->second.size(), 1u);
    // Each call takes the leaf out of one property, so the second clears the other list and a
    // third finds nothing.
    EXPECT_TRUE(manipulator.RemoveChild(leaf.GetPtr()));
    EXPECT_FALSE(manipulator.HasChild(leaf.GetPtr()));
    EXPECT_FALSE(manipulator.RemoveChild(leaf.GetPtr()));
}

TEST(Manipulator, EmbeddedChildrenAreNeitherAddedNorRemovedHere)
{
    x::H<Holder> holder(new Holder);
    x::ObjectManipulator manipulator = holder->GetManipulator();
    // The walk does visit the embedded leaf, but HasChild and RemoveChild look at handle
    // properties only, since an object that is part of its parent cannot be taken out.
    EXPECT_FALSE(manipulator.HasChild(&holder->embedded));
    EXPECT_FALSE(manipulator.RemoveChild(&holder->embedded));
    x::H<Leaf> leaf = NewLeaf(1);
    EXPECT_TRUE(manipulator.AddChild(leaf.GetPtr()));   // the first property that holds handles
    EXPECT_EQ(holder->one, leaf.GetPtr());
    std::vector<std::u16string> names;
    manipulator.FindChildPropertiesFor(leaf.GetPtr(), names);
    // Embedded and Records are left out although they hold children, as neither stores a handle.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"One", u"Guarded", u"Items", u"Queue", u"Sorted", u"Linked",
                                                 u"Proxied"}));
}

TEST(Manipulator, PropertiesBoundToTheObject)
{
    x::H<Holder> holder(new Holder);
    const x::ObjectManipulator manipulator = holder->GetManipulator();
    x::Property speed = manipulator.GetProperty(0);
    EXPECT_EQ(speed.GetName(), u"Speed");
    EXPECT_EQ(speed.GetDescription(), u"metres a second");
    EXPECT_EQ(speed.GetValueType(), x::ValueType_Float);
    EXPECT_EQ(speed.GetText(), u"1.500000");
    // The accessor writes straight into the object it was taken from; there is no step to apply
    // the change.
    speed.SetText(u"4.25");
    EXPECT_EQ(holder->speed, 4.25f);

    x::Property where = manipulator.FindProperty(u"Where");
    where.SetElementText(u"7", 1);
    // Element 1 is y; the other two components keep their values.
    EXPECT_EQ(holder->where, x::Vector3_<float>(1, 7, 3));
    EXPECT_EQ(where.GetElementText(2), u"3.000000");

    x::mStream stream;
    where.WriteBinary(stream);
    // Three floats of four bytes each, with nothing written around them.
    EXPECT_EQ(stream.size, 12u);
    // Cleared so that the check after reading cannot pass on the old value.
    holder->where = {};
    // Writing and reading share one position, so it has to go back to the start first.
    stream.position = 0;
    where.ReadBinary(stream);
    EXPECT_EQ(holder->where, x::Vector3_<float>(1, 7, 3));

    // An unknown name gives an accessor without a description; using it is an assertion failure.
    x::Property missing = manipulator.FindProperty(u"Nothing");
    EXPECT_FALSE(missing.IsValid());
    // Compares the first 39 characters only, which end inside the file name, so the rest of the
    // message may vary.
    EXPECT_EQ(test::ErrorText([&] { missing.GetText(); }).substr(0, 39), u"Debug Assertion Failed (file = xSmartPt");
    EXPECT_NE(test::ErrorText([&] { (void)missing.GetName(); }).find(u"xSmartPtr"), std::u16string::npos);
    EXPECT_NE(test::ErrorText([&] { x::Property().SetText(u"1"); }).find(u"xSmartPtr"), std::u16string::npos);
}

TEST(Manipulator, MethodsCalledFromATool)
{
    x::H<Holder> holder(new Holder);
    const x::ObjectManipulator manipulator = holder->GetManipulator();
    // The generated Add methods of the handle properties come first.
    int32_t grow = -1;
    // Looks the method up by name, because its index depends on how many methods were generated
    // before it. The start value -1 lets the check below catch a method that is missing.
    for (int32_t i = 0; i < Holder::GetStaticClass()->GetMethodCount(); ++i)
        if (manipulator.GetMethod(i)->GetName() == u"Grow")
            grow = i;
    ASSERT_GE(grow, 0);
    x::H<x::Method> method = manipulator.GetMethod(grow);
    EXPECT_EQ(method->GetDescription(), u"grows it");
    EXPECT_EQ(method->GetArgumentCount(), 1);
    EXPECT_EQ(method->Query(0), 0);
    EXPECT_EQ(method->GetArgument(0)->GetName(), u"by");
    EXPECT_EQ(method->GetReturnArgument()->GetTypeName(), u"void");
    method->GetArgument(0)->SetText(u"5");
    method->Invoke();
    // Arguments do not survive a call, so the value is set again: 5 + 2 = 7.
    method->GetArgument(0)->SetText(u"2");
    method->Invoke();
    EXPECT_EQ(holder->grown, 7);

    // The generated AddOne takes a class name and creates the child.
    x::H<x::Method> addOne = manipulator.GetMethod(0);
    ASSERT_EQ(addOne->GetName(), u"AddOne");
    // For an object argument the text is a registered class name, here the one Leaf gave to
    // Register.
    addOne->GetArgument(0)->SetText(u"ManipLeaf");
    addOne->Invoke();
    ASSERT_TRUE(holder->one);
    EXPECT_EQ(holder->one->GetClass(), Leaf::GetStaticClass());
    EXPECT_EQ(addOne->GetArgument(0)->GetText(), u"NULL");   // the arguments are empty afterwards

    // Asking for an index out of range is tested together with the use of its result; the error
    // comes from the smart pointer.
    EXPECT_NE(test::ErrorText([&] { manipulator.GetMethod(999)->Invoke(); }).find(u"xSmartPtr"), std::u16string::npos);
}

} // namespace

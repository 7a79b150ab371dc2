/*
 * Drives the child properties and methods that reflection exposes on a class, using a Holder as
 * the owner. Leaf is the child class most properties expect, LeafKid a derived one, Stranger an
 * unrelated one, and Record is stored by value. Each test that touches an object builds its own
 * Holder, finds a property or method by name through Child or Method, acts through that, and then
 * compares the result with the owner's plain fields and with reference counts.
 */
#include "base/xClassBuilder.h"
#include "base/xException.h"
#include "base/xFixedPool.h"
#include "platform/os/pfUtf8.h"
#include "tests/base/ChildKinds.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

class Leaf : public x::ImplementType<Leaf> {
public:
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"TestLeaf", &x::NewObject<Leaf>);
        cls.AddPublicProperty(u"Tag", &Leaf::tag);
    }
    // Also the order key of the Sorted container, and the mark that Holder::Link leaves behind.
    int32_t tag = 0;
};

// Adds nothing to Leaf. It stands for a derived class wherever a Leaf is expected, both as an
// object and as a class name given in text.
class LeafKid : public x::ImplementType<LeafKid, Leaf> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"TestLeafKid", &x::NewObject<LeafKid>); }
};

// Registered like Leaf but not derived from it, so a property of Leaf children has to refuse it.
class Stranger : public x::ImplementType<Stranger> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"TestStranger", &x::NewObject<Stranger>); }
};

// A record held by value in a vector.
class Record : public x::ImplementType<Record> {
public:
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"TestRecord", &x::NewObject<Record>);
        cls.AddPublicProperty(u"Value", &Record::value);
    }
    float value = 0;
};

// The child members come from ChildKinds, which gets Holder itself as a template argument. The
// methods registered here cover no argument, a number, a string and an object, and results of
// void, number and object.
class Holder : public test::ChildKinds<Holder, Leaf, Record> {
public:
    // The adder behind the Linked property. It overwrites the tag so that a test can tell this
    // path from a plain insertion into the vector.
    void Link(Leaf* leaf) { leaf->tag = 100; linked.push_back(leaf); }

    void Poke() { ++pokes; }
    // Starts from 41 so that the result differs from the poke count itself: one Poke gives 42.
    int32_t Count() { return 41 + pokes; }
    void Grow(int32_t by) { pokes += by; }
    void Rename(const std::u16string& name) { lastName = name; }
    // The member handle keeps the new object alive after the raw pointer is returned.
    Leaf* Make(const std::u16string& name) { made = static_cast<Leaf*>(x::ClassRegistry::Instance().CreateObject(name)); return made.GetPtr(); }
    // Storing a handle lets the leaf live on after the method argument has dropped its own
    // reference.
    void Take(Leaf* leaf) { taken = leaf; }

    int pokes = 0;
    std::u16string lastName;
    x::H<Leaf> made;
    x::H<Leaf> taken;

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"TestHolder", &x::NewObject<Holder>);
        // This has to stay ahead of the AddMethod calls: it brings in the generated Add methods,
        // and TypeNamesAndKinds compares the method list in order of registration.
        AddChildren(cls, u"images", u"Items");
        cls.AddMethod(new x::StdClassMethod<void, void>(u"Poke", u"", u"", &Holder::Poke));
        cls.AddMethod(new x::StdClassMethod<int32_t, void>(u"Count", u"", u"", &Holder::Count));
        // The strings are the method name, its description and the argument name. The declaration
        // and OrdinaryMethods read them back.
        cls.AddMethod(new x::StdClassMethod<void, int32_t>(u"Grow", u"grows", u"by", &Holder::Grow));
        cls.AddMethod(new x::StdClassMethod<void, const std::u16string&>(u"Rename", u"", u"name", &Holder::Rename));
        cls.AddMethod(new x::StdClassMethod<Leaf*, const std::u16string&>(u"Make", u"", u"className", &Holder::Make));
        cls.AddMethod(new x::StdClassMethod<void, Leaf*>(u"Take", u"", u"leaf", &Holder::Take));
    }
};

// A missing name is reported here with the name itself. ASSERT_NE cannot be used, since it needs a
// function returning void, so the null still goes back to the caller.
x::ChildProperty* Child(const char16_t* name)
{
    x::ChildProperty* c = Holder::GetStaticClass()->FindChildProperty(name);
    EXPECT_NE(c, nullptr) << pf::Utf16ToUtf8(name);
    return c;
}

x::ClassMethod* Method(const char16_t* name)
{
    x::ClassMethod* m = Holder::GetStaticClass()->FindMethod(name);
    EXPECT_NE(m, nullptr) << pf::Utf16ToUtf8(name);
    return m;
}

// The labels and objects a walk over one child property visits.
std::vector<std::pair<std::u16string, x::ManipulatedObject*>> Walk(x::ManipulatedObject* owner, x::ChildProperty* cp)
{
    std::vector<std::pair<std::u16string, x::ManipulatedObject*>> seen;
    x::ChildPosition p;
    // The position means nothing until Begin has set it, and IsEnd has to be asked before the
    // label or the object is read. An empty container thus gives an empty list.
    for (cp->Begin(owner, p); !cp->IsEnd(owner, p); cp->Next(owner, p))
        seen.emplace_back(cp->GetChildLabel(owner, p), cp->Get(owner, p));
    return seen;
}

TEST(ChildTemplates, TypeNamesAndKinds)
{
    // A single handle adds H_ to the class name and a container adds Container_ in front of that.
    // Records has Container_ without H_ because its elements are objects, not handles. Guarded,
    // reached through a getter and setter, is named just like the plain handle One.
    struct Case { const char16_t* name; const char16_t* type; bool references; } cases[] = {
        {u"Embedded", u"TestLeaf", false},       {u"One", u"H_TestLeaf", true},
        {u"Guarded", u"H_TestLeaf", true},       {u"images", u"Container_H_TestLeaf", true},
        {u"Items", u"Container_H_TestLeaf", true}, {u"Sorted", u"Container_H_TestLeaf", true},
        {u"Proxied", u"Container_H_TestLeaf", true}, {u"Records", u"Container_TestRecord", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.name));
        EXPECT_EQ(Child(c.name)->GetChildTypeName(), c.type);
        EXPECT_EQ(Child(c.name)->HoldsReferences(), c.references);
    }
    // The child class is that of one element, not of the container.
    EXPECT_EQ(Child(u"Records")->GetChildClass(), Record::GetStaticClass());
    // The generated Add methods exist only for the properties that hold handles.
    std::vector<std::u16string> adds;
    for (int32_t i = 0; i < Holder::GetStaticClass()->GetMethodCount(); ++i)
        adds.push_back(Holder::GetStaticClass()->GetMethod(i)->GetName());
    // The whole list is compared, so a method added to Holder needs its name here too. The
    // property name gets a capital after Add: images gives AddImages. Embedded and Records have no
    // entry.
    EXPECT_EQ(adds, (std::vector<std::u16string>{u"AddOne", u"AddGuarded", u"AddImages", u"AddItems", u"AddSorted",
                                                 u"AddLinked", u"AddProxied", u"Poke", u"Count", u"Grow", u"Rename",
                                                 u"Make", u"Take"}));
}

TEST(ChildTemplates, DeclarationNamesEveryChildAndArgumentType)
{
    const std::u16string text = Holder::GetStaticClass()->GetDeclaration();
    // Each text holds the indent and the line end, so a changed ending or a missing semicolon
    // fails. C++ types appear under their reflected names: int32_t as int, a string reference as
    // string, Leaf* as TestLeaf.
    for (const char16_t* line : {u"  TestLeaf Embedded;\n", u"  Container_TestRecord Records;\n",
                                 u"  void AddImages(TestLeaf NewObject);\n", u"  int Count();\n",
                                 u"  void Grow(int by);\n", u"  void Rename(string name);\n",
                                 u"  TestLeaf Make(string className);\n", u"  void Take(TestLeaf leaf);\n"})
        EXPECT_NE(text.find(line), std::u16string::npos) << pf::Utf16ToUtf8(line);
}

TEST(ChildTemplates, SingleHandle)
{
    x::H<Holder> owner(new Holder);
    x::ChildProperty* one = Child(u"One");
    EXPECT_EQ(one->GetCount(owner.GetPtr()), 1);
    auto seen = Walk(owner.GetPtr(), one);
    ASSERT_EQ(seen.size(), 1u);   // a null handle is still one child
    EXPECT_EQ(seen[0].first, u"One");
    EXPECT_EQ(seen[0].second, nullptr);

    x::H<Leaf> leaf(new Leaf);
    // For a plain handle SetChild answers the owner. The count of 2 is the local handle plus the
    // one in the owner.
    EXPECT_EQ(one->SetChild(owner.GetPtr(), leaf.GetPtr(), false), owner.GetPtr());
    EXPECT_EQ(leaf->GetRefCount(), 2);
    // Setting the child that is already there must neither add a reference nor drop the last one.
    one->SetChild(owner.GetPtr(), leaf.GetPtr(), false);   // the same child again
    EXPECT_EQ(leaf->GetRefCount(), 2);
    x::H<LeafKid> kid(new LeafKid);
    one->SetChild(owner.GetPtr(), kid.GetPtr(), false);    // a derived class is taken
    EXPECT_EQ(owner->one, kid.GetPtr());
    // Replacing the child released the old one, which leaves just the local handle.
    EXPECT_EQ(leaf->GetRefCount(), 1);

    x::ChildPosition end;
    // Index 1 is one past the single child, so there is nothing to erase.
    end.index = 1;
    EXPECT_FALSE(one->Erase(owner.GetPtr(), end));
    // The leaf was replaced by the kid, so removing it answers null and must leave the slot alone.
    // Removing the current child answers that child and empties the handle.
    EXPECT_EQ(one->Remove(owner.GetPtr(), leaf.GetPtr()), nullptr);
    EXPECT_EQ(one->Remove(owner.GetPtr(), kid.GetPtr()), kid.GetPtr());
    EXPECT_EQ(owner->one, nullptr);
}

TEST(ChildTemplates, WrongClassIsRefusedAndLoggedUnlessQuiet)
{
    test::LogCapture capture;
    x::H<Holder> owner(new Holder);
    x::H<Stranger> stranger(new Stranger);
    for (const char16_t* name : {u"One", u"Guarded", u"images", u"Sorted"}) {
        // The last argument asks for quiet. The refusal is the same either way, a null result, but
        // just the call with false writes a log line.
        EXPECT_EQ(Child(name)->SetChild(owner.GetPtr(), stranger.GetPtr(), true), nullptr);
        EXPECT_EQ(Child(name)->SetChild(owner.GetPtr(), stranger.GetPtr(), false), nullptr);
    }
    // Four properties get two refused calls each, and the four loud ones give four equal lines.
    EXPECT_EQ(capture.Lines(),
              std::vector<std::u16string>(4, u"^3'TestLeaf' : expected, but 'TestStranger' found\n"));
    EXPECT_TRUE(owner->items.empty());
}

TEST(ChildTemplates, GetterAndSetterChild)
{
    x::H<Holder> owner(new Holder);
    x::ChildProperty* guarded = Child(u"Guarded");
    x::H<Leaf> leaf(new Leaf);
    // Unlike the plain handle, a child stored through a setter is answered itself, not its owner.
    EXPECT_EQ(guarded->SetChild(owner.GetPtr(), leaf.GetPtr(), false), leaf.GetPtr());
    EXPECT_EQ(owner->GetGuarded(), leaf.GetPtr());
    EXPECT_EQ(Walk(owner.GetPtr(), guarded)[0].second, leaf.GetPtr());
    EXPECT_EQ(guarded->Remove(owner.GetPtr(), leaf.GetPtr()), leaf.GetPtr());
    EXPECT_EQ(owner->GetGuarded(), nullptr);
}

TEST(ChildTemplates, ContainersOfHandles)
{
    x::H<Holder> owner(new Holder);
    // The tags 3, 1, 2 make insertion order (a, b, c) differ from tag order (b, c, a), so the
    // first child alone shows whether a container sorts.
    x::H<Leaf> a(new Leaf), b(new Leaf), c(new Leaf), absent(new Leaf);
    a->tag = 3;
    b->tag = 1;
    c->tag = 2;
    for (const char16_t* name : {u"images", u"Items", u"Sorted", u"Proxied"}) {
        SCOPED_TRACE(pf::Utf16ToUtf8(name));
        x::ChildProperty* list = Child(name);
        for (Leaf* leaf : {a.GetPtr(), b.GetPtr(), c.GetPtr()})
            EXPECT_EQ(list->SetChild(owner.GetPtr(), leaf, false), owner.GetPtr());
        EXPECT_EQ(list->GetCount(owner.GetPtr()), 3);
        auto seen = Walk(owner.GetPtr(), list);
        ASSERT_EQ(seen.size(), 3u);
        // A child of a container is labelled with the property name and its index, as in
        // images[2].
        EXPECT_EQ(seen[2].first, std::u16string(name) + u"[2]");
        const bool sorted = std::u16string(name) == u"Sorted";
        EXPECT_EQ(seen[0].second, sorted ? b.GetPtr() : a.GetPtr());

        x::ChildPosition p;
        // Seeking an object that is not there leaves the position at the end, the sign of a failed
        // search.
        list->Seek(owner.GetPtr(), absent.GetPtr(), p);
        EXPECT_TRUE(list->IsEnd(owner.GetPtr(), p));
        EXPECT_EQ(list->Remove(owner.GetPtr(), absent.GetPtr()), nullptr);
        // This takes the last child of the unsorted containers but the middle one of Sorted, where
        // c with tag 2 lies between b and a.
        EXPECT_EQ(list->Remove(owner.GetPtr(), c.GetPtr()), c.GetPtr());
        EXPECT_EQ(list->GetCount(owner.GetPtr()), 2);
        list->Clear(owner.GetPtr());
        EXPECT_EQ(list->GetCount(owner.GetPtr()), 0);
    }
    // Four containers have held this leaf and let go of it. A reference left behind by one of them
    // would show here.
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_TRUE(owner->Elsewhere().empty());   // the proxy filled and emptied the other container

    x::ChildProperty* linked = Child(u"Linked");
    // The tag was 3 until now, so 100 proves that Link did the insertion.
    linked->SetChild(owner.GetPtr(), a.GetPtr(), false);   // through the owner's adder
    EXPECT_EQ(a->tag, 100);
    EXPECT_EQ(owner->linked.size(), 1u);
}

TEST(ChildTemplates, EmbeddedObjectOutlivesTheHandlesTakenToIt)
{
    x::H<Holder> owner(new Holder);
    x::ChildProperty* embedded = Child(u"Embedded");
    // The object is a member of the owner, so AddDefault has nothing to create and answers the
    // member itself.
    x::ManipulatedObject* object = embedded->AddDefault(owner.GetPtr());
    EXPECT_EQ(object, &owner->embedded);
    {
        // The handle releases its reference at the closing brace. Were that the last one, the
        // release would delete a member of the owner.
        x::H<x::ManipulatedObject> taken(embedded->Get(owner.GetPtr(), x::ChildPosition{}));
    }
    EXPECT_GE(owner->embedded.GetRefCount(), 2);   // never back to zero: it dies with its owner
    x::H<Leaf> other(new Leaf);
    // The embedded object cannot be exchanged: the answer is the member, not the object that was
    // passed in.
    EXPECT_EQ(embedded->SetChild(owner.GetPtr(), other.GetPtr(), false), &owner->embedded);
    EXPECT_EQ(embedded->GetCount(owner.GetPtr()), 1);
    x::ChildPosition p;
    embedded->Seek(owner.GetPtr(), &owner->embedded, p);
    EXPECT_EQ(p.index, 0);
    // Even a valid position cannot be erased here, and the walk still finds the one child.
    EXPECT_FALSE(embedded->Erase(owner.GetPtr(), p));
    EXPECT_EQ(Walk(owner.GetPtr(), embedded).size(), 1u);
}

TEST(ChildTemplates, RecordsHeldByValue)
{
    x::H<Holder> owner(new Holder);
    x::ChildProperty* records = Child(u"Records");
    x::ManipulatedObject* first = records->AddDefault(owner.GetPtr());
    // The pointer leads into the vector, and the next AddDefault may move the elements, so it is
    // compared before that call.
    EXPECT_EQ(first, &owner->records.back());
    static_cast<Record*>(records->AddDefault(owner.GetPtr()))->value = 2;
    // The walk follows both additions, so its pointers stay good until the Erase below.
    auto seen = Walk(owner.GetPtr(), records);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].first, u"Records[1]");
    EXPECT_EQ(static_cast<Record*>(seen[1].second)->value, 2);
    x::H<Record> stray(new Record);
    // Getting the passed object back does not mean it was added: the vector keeps its two records.
    EXPECT_EQ(records->SetChild(owner.GetPtr(), stray.GetPtr(), false), stray.GetPtr());
    EXPECT_EQ(owner->records.size(), 2u);   // records come only from AddDefault
    // Records cannot be removed by object, just by position. A fresh position stands for the first
    // one.
    EXPECT_EQ(records->Remove(owner.GetPtr(), seen[0].second), nullptr);
    x::ChildPosition start;
    EXPECT_TRUE(records->Erase(owner.GetPtr(), start));
    EXPECT_EQ(owner->records.size(), 1u);
}

TEST(ChildTemplates, GeneratedAddMethod)
{
    x::H<Holder> owner(new Holder);
    x::ClassMethod* add = Method(u"AddImages");
    EXPECT_EQ(add->GetArgumentCount(), 1);
    // This is the argument object that Invoke reads, so text set through it is what the method
    // gets.
    x::H<x::MethodArgument> argument = add->GetArgument(0);
    EXPECT_EQ(argument->GetName(), u"NewObject");
    EXPECT_EQ(argument->GetTypeName(), u"TestLeaf");
    EXPECT_TRUE(argument->HoldsObject());
    EXPECT_EQ(add->GetReturnArgument()->GetTypeName(), u"void");

    // An object argument takes a class name and creates an instance. Its text then shows the class
    // name, an @ and at least eight hexadecimal digits.
    argument->SetText(u"TestLeafKid");
    EXPECT_TRUE(std::regex_match(pf::Utf16ToUtf8(argument->GetText()), std::regex("TestLeafKid@[0-9A-F]{8,}")));
    add->Invoke(owner.GetPtr());
    ASSERT_EQ(owner->items.size(), 1u);
    EXPECT_EQ(owner->items[0]->GetClass(), LeafKid::GetStaticClass());
    EXPECT_EQ(owner->items[0]->GetRefCount(), 1);   // the argument let go of it
    EXPECT_EQ(argument->GetText(), u"NULL");

    // A class of the wrong type, an unknown name and an empty one each leave the argument without
    // an object, and invoking with none adds nothing.
    for (const char16_t* refused : {u"TestStranger", u"NoSuchClass", u""}) {
        argument->SetText(refused);
        EXPECT_EQ(argument->GetText(), u"NULL");
        add->Invoke(owner.GetPtr());
    }
    EXPECT_EQ(owner->items.size(), 1u);
}

TEST(ChildTemplates, OrdinaryMethods)
{
    x::H<Holder> owner(new Holder);
    Method(u"Poke")->Invoke(owner.GetPtr());
    EXPECT_EQ(owner->pokes, 1);

    x::ClassMethod* count = Method(u"Count");
    count->Invoke(owner.GetPtr());
    EXPECT_EQ(count->GetReturnArgument()->GetText(), u"42");
    EXPECT_EQ(count->GetArgumentCount(), 0);

    x::ClassMethod* grow = Method(u"Grow");
    EXPECT_EQ(grow->GetDescription(), u"grows");
    // The 0x prefix is read as hexadecimal: 16 on top of the one poke makes 17. Text that is no
    // number throws.
    grow->GetArgument(0)->SetText(u"0x10");
    grow->Invoke(owner.GetPtr());
    EXPECT_EQ(owner->pokes, 17);
    EXPECT_THROW(grow->GetArgument(0)->SetText(u"many"), x::Exception);

    x::ClassMethod* rename = Method(u"Rename");
    EXPECT_EQ(rename->GetArgument(0)->GetTypeName(), u"string");
    // The outer spaces check that string arguments are passed on untrimmed.
    rename->GetArgument(0)->SetText(u" new name ");
    rename->Invoke(owner.GetPtr());
    EXPECT_EQ(owner->lastName, u" new name ");

    x::ClassMethod* make = Method(u"Make");
    make->GetArgument(0)->SetText(u"TestLeafKid");
    make->Invoke(owner.GetPtr());
    EXPECT_EQ(make->GetReturnArgument()->GetTypeName(), u"TestLeaf");
    // The twelve characters cover the class name and the @, leaving out the address that changes
    // between runs. The type name stays the declared TestLeaf while the text shows the real class.
    EXPECT_EQ(make->GetReturnArgument()->GetText().substr(0, 12), u"TestLeafKid@");

    x::ClassMethod* take = Method(u"Take");
    take->GetArgument(0)->SetText(u"TestLeaf");
    take->Invoke(owner.GetPtr());
    ASSERT_TRUE(owner->taken);
    // The count of 1 is the owner's handle: the argument gave up its reference during Invoke.
    EXPECT_EQ(owner->taken->GetRefCount(), 1);
    EXPECT_EQ(take->GetArgument(0)->GetText(), u"NULL");
}

} // namespace

/*
 * Checks how objects are written to XML and read back, from single values to shared children,
 * cycles and files that load one another. Small classes offer each kind of property and child.
 * Text turns an object into text through SaveToTag, FromText builds one from text through
 * LoadFromTag, and ThroughFile takes the longer way over a real file. Refused input mostly shows
 * up as log lines, so tests that compare the whole log clear it first when something has already
 * been logged.
 */
#include "base/xClassBuilder.h"
#include "tests/base/AllValues.h"
#include "base/xException.h"
#include "base/xFixedPool.h"
#include "base/xObjectManager.h"
#include "base/xObjectXml.h"
#include "base/xml/xXmlDocument.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XmlLint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using Values = test::AllValues;

class Item : public x::ImplementType<Item> {
public:
    int32_t id = 0;
    x::H<Item> link;                  // may point anywhere, an ancestor included
    std::vector<x::H<Item>> items;

    // The order of these calls is the order in the file. Link comes before Items, so a child held
    // by both is written in full under Link and as a reference under Items.
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"XmlItem", &x::NewObject<Item>);
        cls.AddPublicProperty(u"Id", &Item::id);
        cls.AddChildHandle(u"Link", &Item::link);
        cls.AddChildHandleList(u"Items", &Item::items);
    }
    void OnLoaded() override { ++loaded; }
    // Counts the OnLoaded calls, so a test can tell that each object hears once that its load is
    // finished.
    int loaded = 0;
};

// Adds nothing to Item but a class name, which lets a test see that a handle to Item brings back
// the derived class.
class SpecialItem : public x::ImplementType<SpecialItem, Item> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"XmlSpecialItem", &x::NewObject<SpecialItem>); }
};

// Not related to Item, so a handle to Item has to refuse it.
class Stranger : public x::ImplementType<Stranger> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"XmlStranger", &x::NewObject<Stranger>); }
};

// Held by value in a vector and not through handles, which makes it a record: it is written
// without a number.
class Mark : public x::ImplementType<Mark> {
public:
    float value = 0;
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"XmlMark", &x::NewObject<Mark>);
        cls.AddPublicProperty(u"Value", &Mark::value);
    }
};

// Loads the file its property names as soon as it is set, as a surface's particle effect
// loads its system.
class Loader : public x::ImplementType<Loader> {
public:
    x::H<x::ManipulatedObject> loaded;

    const std::u16string& GetFile() const { return file_; }
    // Reading the File attribute runs this setter, so the second load starts while the first is
    // still in progress. If that load is refused, loaded stays empty; if it throws, the exception
    // passes through the outer load as well.
    void SetFile(const std::u16string& name)
    {
        file_ = name;
        loaded = x::LoadObject(name);
    }
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"XmlLoader", &x::NewObject<Loader>);
        cls.AddProtectedProperty(u"File", &Loader::GetFile, &Loader::SetFile, u"");
    }

private:
    std::u16string file_;
};

// Orders by serial number instead of by address, so the set is written in the same order on each
// run. Both handles are dereferenced, so a null must not be put into the set.
struct ByCreation {
    bool operator()(const x::H<Item>& a, const x::H<Item>& b) const { return a->GetSerial() < b->GetSerial(); }
};

// Every kind of child.
class Kinds : public x::ImplementType<Kinds> {
public:
    Values embedded;
    x::H<Item> one;
    x::list<x::H<Item>> listed;
    std::set<x::H<Item>, ByCreation> bag;
    std::vector<Mark> marks;

    // The child is reached through these two methods alone. The setter takes a bare pointer and
    // the handle keeps the object alive from then on.
    Item* GetGuarded() const { return guarded_.GetPtr(); }
    void SetGuarded(Item* item) { guarded_ = item; }

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"XmlKinds", &x::NewObject<Kinds>);
        cls.AddChildObject(u"Embedded", &Kinds::embedded);
        cls.AddChildHandle(u"One", &Kinds::one);
        cls.AddProtectedChildHandle(u"Guarded", &Kinds::GetGuarded, &Kinds::SetGuarded);
        cls.AddChildHandleList(u"Listed", &Kinds::listed);
        cls.AddChildHandleList(u"Bag", &Kinds::bag);
        cls.AddChildRecordList(u"Marks", &Kinds::marks);
    }

private:
    x::H<Item> guarded_;
};

// With no properties and no children it gives the shortest possible element, and it also serves as
// filler where a test needs more elements.
class Empty : public x::ImplementType<Empty> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"XmlEmpty", &x::NewObject<Empty>); }
};

// Finds its target by id among the items of a scene built by the test.
class ItemRef : public x::ImplementType<ItemRef, x::ManipulatedReference> {
public:
    int32_t target = 0;
    // Borrowed from the running test. It has to be set before references are resolved, since
    // Resolve follows it unchecked, and the test clears it before its vector goes away.
    static inline std::vector<x::H<Item>>* scene = nullptr;
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"XmlItemRef", &x::NewObject<ItemRef>);
        cls.AddPublicProperty(u"Target", &ItemRef::target);
    }
    // Runs from ResolvePending and not during the load. It returns the first item with the wanted
    // id, which the scene still owns, or null if there is none.
    x::ManipulatedObject* Resolve() override
    {
        for (const x::H<Item>& item : *scene)
            if (item->id == target)
                return item.GetPtr();
        return nullptr;
    }
};

std::u16string Text(x::ManipulatedObject* object)
{
    // Saving touches the object: SaveToTag leaves the mark of each object it writes at -1,
    // whatever it was before.
    x::xml::Tag tag;
    object->SaveToTag(tag);
    std::u16string text;
    tag.WriteText(text);
    return text;
}

// Loads an object from the text of a file, as LoadObject would, without a file.
x::H<x::ManipulatedObject> FromText(const std::u16string& text)
{
    x::xml::Document document;
    document.Parse(text);
    // The root's tag name picks the class. An unknown name gives an empty handle, and the load is
    // then skipped.
    x::H<x::ManipulatedObject> object(x::ClassRegistry::Instance().CreateObject(document.root.name));
    if (object)
        object->LoadFromTag(document.root);
    return object;
}

// Gives an empty handle if the object is of another class, so callers test the result before using
// it.
template <class T>
x::H<T> As(const x::H<x::ManipulatedObject>& object)
{
    return x::H<T>(x::DynamicCast<T>(object));
}

class ObjectXml : public ::testing::Test {
protected:
    // Saves through a file that xmllint must accept, and loads it back.
    x::H<x::ManipulatedObject> ThroughFile(x::ManipulatedObject* object, const std::string& name)
    {
        const std::u16string path = folder.Path(pf::Utf8ToUtf16(name));
        object->SaveXml(path);
        // EXPECT is used because ASSERT would return without a value, which a function with a
        // result cannot do.
        EXPECT_EQ(test::RunXmlLint("--noout", folder.Native(name)), 0) << name;
        return x::LoadObject(path);
    }

    test::TempFolder folder;
    test::LogCapture log;
};

TEST_F(ObjectXml, EveryValueTypeRoundTrips)
{
    x::H<Values> values(new Values);
    test::FillEveryValue(*values);
    const std::u16string text = Text(values.GetPtr());
    // Looks for three pieces and leaves out the attributes between them, which the loop over the
    // properties covers. Tab and line feed are written as &#9; and &#10; because an XML reader
    // turns the bare characters in an attribute into spaces.
    for (const char16_t* attribute : {
             u"<TestAllValues F=\"-1.250000\" I=\"-7\" U=\"4000000000\" B=\"1\" "
             u"S=\"quote &quot; amp &amp; lt &lt; apos ' tab&#9; line&#10;end\" V=\"(1.000000, 2.000000, 3.000000)\" "
             u"Q=\"(-1, 0, 7, 65536)\" Colour=\"(1.000000, 0.500000, 0.250000, 0.125000)\" "
             u"V2=\"(0.500000, -2.000000)\" ",
             u" Box=\"(-1.000000, -2.000000, -3.000000, 1.000000, 2.000000, 3.000000)\" ",
             u" Floats=\"1.000000 2.500000 \" Strings=\"'a' 'b c' '' \" Guarded=\"3.000000\" "
             u"Moved=\"(0.000000, 1.000000, 0.000000)\" Weights=\"0.500000 \" __RefID=\"1\" />\n"})
        EXPECT_NE(text.find(attribute), std::u16string::npos) << pf::Utf16ToUtf8(attribute);

    x::H<Values> back = As<Values>(ThroughFile(values.GetPtr(), "values.xml"));
    ASSERT_TRUE(back);
    x::Class* cls = Values::GetStaticClass();
    // Walks the class's own property list, so a property added later is compared without a change
    // here.
    for (int32_t p = 0; p < cls->GetPropertyCount(); ++p)
        EXPECT_EQ(cls->GetProperty(p)->GetText(back.GetPtr()), cls->GetProperty(p)->GetText(values.GetPtr()))
            << pf::Utf16ToUtf8(cls->GetProperty(p)->GetName());
    // Compared item by item as well, so the empty last string has to come back as an item of its
    // own.
    EXPECT_EQ(back->strings, values->strings);
}

TEST_F(ObjectXml, EveryChildKindRoundTrips)
{
    x::H<Kinds> kinds(new Kinds);
    kinds->embedded.i = 5;
    kinds->one = new Item;
    kinds->one->id = 1;
    // A derived object goes in through the Item setter, to see whether its class name survives the
    // file.
    kinds->SetGuarded(new SpecialItem);
    kinds->listed.push_back(new Item);
    kinds->listed.push_back(nullptr);   // null children write nothing
    kinds->listed.push_back(new Item);
    kinds->listed.back()->id = 3;
    kinds->bag.insert(new Item);
    kinds->marks.resize(2);
    kinds->marks[1].value = 2.5f;

    const std::u16string text = Text(kinds.GetPtr());
    // The root's opening line takes 24 characters: <XmlKinds is 9, a space 1, __RefID="1" 11, then
    // a space, > and the line feed. So Embedded follows it directly.
    EXPECT_EQ(text.find(u"    <Embedded >\n        <TestAllValues "), 24u);
    EXPECT_EQ(text.find(u"XmlMark Value=\"2.500000\" __RefID"), std::u16string::npos);   // records are not numbered

    x::H<Kinds> back = As<Kinds>(ThroughFile(kinds.GetPtr(), "kinds.xml"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->embedded.i, 5);
    // An embedded object is part of its parent and gets no file mark of its own.
    EXPECT_EQ(back->embedded.GetRefMark(), 0);
    ASSERT_TRUE(back->one);
    EXPECT_EQ(back->one->id, 1);
    ASSERT_NE(back->GetGuarded(), nullptr);
    EXPECT_EQ(back->GetGuarded()->GetClass(), SpecialItem::GetStaticClass());
    // Three entries were saved, one of them null, so two come back and the position of the null is
    // lost.
    ASSERT_EQ(back->listed.size(), 2u);
    EXPECT_EQ(back->listed.back()->id, 3);
    EXPECT_EQ(back->bag.size(), 1u);
    ASSERT_EQ(back->marks.size(), 2u);
    EXPECT_EQ(back->marks[1].value, 2.5f);
    // Saving the loaded object again gives the same text, so the order of children and the
    // numbering are stable.
    EXPECT_EQ(Text(back.GetPtr()), text);
}

TEST_F(ObjectXml, EmptyRootHasOnlyItsNumber)
{
    x::H<Empty> empty(new Empty);
    EXPECT_EQ(Text(empty.GetPtr()), u"<XmlEmpty __RefID=\"1\" />\n");
}

TEST_F(ObjectXml, SharedObjectIsWrittenOnceAndReferredTo)
{
    x::H<Item> root(new Item);
    x::H<Item> shared(new Item);
    shared->id = 9;
    root->items = {shared, shared};
    root->link = shared;
    // The root takes number 1. The shared child is met first under Link, where it gets number 2
    // and is written in full; both entries in Items then become references to 2.
    EXPECT_EQ(Text(root.GetPtr()),
              u"<XmlItem Id=\"0\" __RefID=\"1\" >\n"
              u"    <Link >\n"
              u"        <XmlItem Id=\"9\" __RefID=\"2\" >\n"
              u"            <Link />\n"
              u"            <Items />\n"
              u"        </XmlItem>\n"
              u"    </Link>\n"
              u"    <Items >\n"
              u"        <__Reference __RefID=\"2\" />\n"
              u"        <__Reference __RefID=\"2\" />\n"
              u"    </Items>\n"
              u"</XmlItem>\n");
    x::H<Item> back = As<Item>(ThroughFile(root.GetPtr(), "shared.xml"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->items.size(), 2u);
    // Handles compare by address, so this shows one object held three times and not three equal
    // ones.
    EXPECT_EQ(back->items[0], back->link);
    EXPECT_EQ(back->items[1], back->link);
    EXPECT_EQ(back->link->id, 9);
    EXPECT_TRUE(log.ReflectionErrors().empty());
}

TEST_F(ObjectXml, ForwardReferenceStaysUnresolved)
{
    // Elements are read in order, and number 2 is not known yet when the reference asks for it.
    // The reference is dropped and not filled in later, which leaves one item.
    x::H<Item> back = As<Item>(FromText(
        u"<XmlItem __RefID='1'><Items><__Reference __RefID='2'/><XmlItem Id='5' __RefID='2'/></Items></XmlItem>"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->items.size(), 1u);
    EXPECT_EQ(back->items[0]->id, 5);
    EXPECT_EQ(log.Lines(), std::vector<std::u16string>{u"^3Unresolved reference (id = 2)\n"});
}

TEST_F(ObjectXml, NumberIsUsableOnlyAfterTheWholeElement)
{
    // The inner reference points at the element that holds it: not yet complete.
    x::H<Item> back = As<Item>(FromText(
        u"<XmlItem __RefID='1'><Items><XmlItem __RefID='2'><Link><__Reference __RefID='2'/></Link></XmlItem>"
        u"<__Reference __RefID='2'/></Items></XmlItem>"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->items.size(), 2u);
    // The second reference comes after element 2 has closed, so it resolves to the same object.
    // The one inside it came too early and accounts for the single log line.
    EXPECT_EQ(back->items[0], back->items[1]);
    EXPECT_EQ(back->items[0]->link, nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::u16string>{u"^3Unresolved reference (id = 2)\n"});
}

TEST_F(ObjectXml, CycleIsLoggedAndLeftOut)
{
    x::H<Item> root(new Item);
    x::H<Item> child(new Item);
    root->items = {child};
    // The two objects now hold each other. When the child is written, its Link leads to the root,
    // which is itself still being written.
    child->link = root;   // a handle back to its own ancestor
    const std::u16string text = Text(root.GetPtr());
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string line = pf::Utf16ToUtf8(log.Lines()[0]);
    // Addresses differ from run to run, so the fixed parts of the line are checked and not the
    // whole.
    EXPECT_EQ(line.rfind("^3cycle detected: child @", 0), 0u) << line;
    EXPECT_NE(line.find(" contains reference to parent @"), std::string::npos);
    EXPECT_EQ(text.find(u"__Reference"), std::u16string::npos);
    child->link.Reset();   // no cycle keeps the pair alive after the test

    x::H<Item> back = As<Item>(FromText(text));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->items.size(), 1u);
    EXPECT_EQ(back->items[0]->link, nullptr);
}

TEST_F(ObjectXml, ReferenceNumbersInDecimalAndHexadecimal)
{
    // Digits are read up to the first character that does not fit, so 12abc counts as 12 and
    // 0x0Czz as 0x0C, also 12. The last case is a valid number that the reference to 12 does not
    // match.
    struct Case { const char16_t* id; size_t resolved; } cases[] = {
        {u"12", 1}, {u"0x0C", 1}, {u"0X0c", 1}, {u"12abc", 1}, {u"0x0Czz", 1}, {u"13", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.id));
        std::u16string text = u"<XmlItem __RefID='1'><Items>";
        for (int n = 0; n < 12; ++n)
            text += u"<XmlEmpty/>";   // room enough in the file for the number 12
        text += u"</Items><Link><XmlItem Id='7' __RefID='" + std::u16string(c.id) + u"'/></Link>";
        // The second Items element empties the list before filling it, and the fillers are no
        // Items anyway, so the size is 1 if the reference resolves and 0 if not.
        text += u"<Items><__Reference __RefID='12'/></Items></XmlItem>";
        log.Clear();
        x::H<Item> back = As<Item>(FromText(text));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->items.size(), c.resolved);
        if (c.resolved == 1) {
            EXPECT_EQ(back->items[0], back->link);
        }
    }
}

TEST_F(ObjectXml, NumbersBeyondTheFileAreRefused)
{
    // The text has three elements: the root, Link and the inner item. So 4 is just too high,
    // 2000000000 fits in 32 bits but not the file, and the first number overflows even 64 bits.
    for (const char16_t* id : {u"99999999999999999999", u"2000000000", u"4"}) {
        SCOPED_TRACE(pf::Utf16ToUtf8(id));
        log.Clear();
        x::H<Item> back = As<Item>(FromText(u"<XmlItem __RefID='1'><Link><XmlItem Id='3' __RefID='" +
                                            std::u16string(id) + u"'/></Link></XmlItem>"));
        ASSERT_TRUE(back);
        ASSERT_TRUE(back->link);
        // A refused number costs the child its number and nothing else; the object itself is
        // loaded and linked.
        EXPECT_EQ(back->link->id, 3);
        EXPECT_EQ(log.Lines(), std::vector<std::u16string>{u"^3'" + std::u16string(id) + u"' : invalid __RefID\n"});
    }
}

TEST_F(ObjectXml, RefusalsAreLoggedAndSkipped)
{
    x::H<Kinds> back = As<Kinds>(FromText(
        u"<XmlKinds Bogus='1' __RefID='1'>"
        u"<One><XmlStranger/></One>"
        u"<Embedded><XmlItem/></Embedded>"
        u"<Nowhere><XmlItem/></Nowhere>"
        u"<Listed><NoSuchClass/><__Reference/><XmlItem Id='1' __RefID='2'/><XmlItem Id='2' __RefID='2'/></Listed>"
        u"<Marks><XmlMark Value='1'/><XmlItem/></Marks>"
        u"</XmlKinds>"));
    ASSERT_TRUE(back);
    // The lines follow the reading order: the root's attribute first, then the children from top
    // to bottom. Each refusal skips its own part and the load goes on, which is how one text can
    // give all eight.
    EXPECT_EQ(log.Lines(), (std::vector<std::u16string>{
        u"^3'Bogus' : is not a member of 'XmlKinds'\n",
        u"^3'XmlItem' : expected, but 'XmlStranger' found\n",
        u"^3Invalid class name: 'TestAllValues' expected, but 'XmlItem' found\n",
        u"^3'Nowhere' : is not a member of 'XmlKinds'\n",
        u"^3'NoSuchClass' : unknown class name\n",
        u"^3'__RefID' attribute expected, but not found in '__Reference' tag\n",
        u"^3'2' : duplicate __RefID\n",
        u"^3Invalid class name: 'XmlMark' expected, but 'XmlItem' found\n",
    }));
    EXPECT_EQ(back->one, nullptr);
    EXPECT_EQ(back->listed.size(), 2u);   // the duplicate is kept, only not numbered
    EXPECT_EQ(back->marks.size(), 2u);    // the record was appended before its name was seen
}

TEST_F(ObjectXml, UnreadablePropertyEndsTheLoad)
{
    // A value that cannot be read as a number throws, unlike the unknown names and wrong classes
    // of the test above, which are logged and passed over.
    EXPECT_THROW(FromText(u"<TestAllValues I='many'/>"), x::Exception);
}

TEST_F(ObjectXml, EmbeddedChildIsNotNumbered)
{
    // The embedded element carries number 2 in the text, but the number is not recorded, so the
    // reference under One finds nothing.
    x::H<Kinds> back = As<Kinds>(FromText(
        u"<XmlKinds __RefID='1'><Embedded><TestAllValues I='4' __RefID='2'/></Embedded>"
        u"<One><__Reference __RefID='2'/></One></XmlKinds>"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->embedded.i, 4);
    EXPECT_EQ(back->embedded.GetRefMark(), 0);
    EXPECT_EQ(back->one, nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::u16string>{u"^3Unresolved reference (id = 2)\n"});
}

TEST_F(ObjectXml, ContainersAreEmptiedBeforeTheyFill)
{
    x::H<Item> item(new Item);
    item->items = {new Item, new Item, new Item};
    x::H<Item> kept(new Item);
    item->link = kept;
    x::xml::Document document;
    document.Parse(u"<XmlItem><Items><XmlItem Id='8'/></Items></XmlItem>");
    // Loads into an object that already has children: the three old items give way to the one from
    // the text.
    item->LoadFromTag(document.root);
    ASSERT_EQ(item->items.size(), 1u);
    EXPECT_EQ(item->items[0]->id, 8);
    EXPECT_EQ(item->link, kept);   // a single handle keeps its child unless the file sets it
    EXPECT_EQ(item->loaded, 1);
    EXPECT_EQ(item->items[0]->loaded, 1);
}

TEST_F(ObjectXml, MarksAfterSavesAndLoads)
{
    x::H<Item> root(new Item);
    x::H<Item> child(new Item);
    root->items = {child};
    // ~5 is -6, the mark of an object from file entry 5. SaveXml has to put it back afterwards,
    // although saving uses the same field for its own purposes.
    root->SetRefMark(~5);
    root->SaveXml(folder.Path(u"marks.xml"));
    EXPECT_EQ(test::RunXmlLint("--noout", folder.Native("marks.xml")), 0);
    EXPECT_EQ(root->GetRefMark(), ~5);
    // The child had no mark of its own before the save; it takes over the root's.
    EXPECT_EQ(child->GetRefMark(), ~5);
    EXPECT_EQ(log.Lines()[0], u"\nSaving " + folder.Path(u"marks.xml"));

    x::xml::Tag tag;
    root->SaveToTag(tag);
    // A bare SaveToTag does not restore anything: both marks end at -1, which names the reserved
    // entry without a file.
    EXPECT_EQ(root->GetRefMark(), -1);
    EXPECT_EQ(child->GetRefMark(), -1);

    log.Clear();
    x::H<Item> back = x::LoadObject<Item>(folder.Path(u"marks.xml"));
    ASSERT_TRUE(back);
    EXPECT_EQ(log.Lines()[0], u"\nLoading " + folder.Path(u"marks.xml"));
    const int32_t mark = back->GetRefMark();
    // Below -1 means a real file entry, since index 1 is stored as -2 and higher indices go
    // further down. The child carries the same mark because it came from the same file.
    EXPECT_LT(mark, -1);
    EXPECT_EQ(back->items[0]->GetRefMark(), mark);
    EXPECT_EQ(x::ObjectManager::Instance()->GetFileName(back.GetPtr()), folder.Path(u"marks.xml"));
}

TEST_F(ObjectXml, TypedLoadAndUnknownRoot)
{
    x::H<Item> item(new Item);
    item->SaveXml(folder.Path(u"item.xml"));
    EXPECT_EQ(test::RunXmlLint("--noout", folder.Native("item.xml")), 0);
    EXPECT_TRUE(x::LoadObject<Item>(folder.Path(u"item.xml")));
    // A file with a root of the wrong class gives an empty handle, not an exception.
    EXPECT_FALSE(x::LoadObject<Values>(folder.Path(u"item.xml")));
    folder.Write("unknown.xml", std::string("<NoSuchClass/>"));   // 8-bit text is read too
    EXPECT_FALSE(x::LoadObject(folder.Path(u"unknown.xml")));
    // The lone byte E9 is not valid UTF-8, and there is no encoding declaration. It is read as one
    // 8-bit character and becomes U+00E9.
    folder.Write("ansi.xml", std::string("<TestAllValues S='caf\xE9'/>"));
    x::H<Values> ansi = x::LoadObject<Values>(folder.Path(u"ansi.xml"));
    ASSERT_TRUE(ansi);
    EXPECT_EQ(ansi->s, u"caf\u00E9");
    EXPECT_THROW(x::LoadObject(folder.Path(u"missing.xml")), x::Exception);
}

TEST_F(ObjectXml, AFileCutShortLoadsWhatItHoldsAndSaysSo)
{
    // Neither Items nor the root is closed, but both inner items are complete and are kept. The
    // message names Items, the innermost element still open.
    folder.Write("cut.xml", std::string("<XmlItem Id='3'><Items><XmlItem Id='4'/><XmlItem Id='5'/>\n"));
    log.Clear();
    x::H<Item> item = x::LoadObject<Item>(folder.Path(u"cut.xml"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id, 3);
    ASSERT_EQ(item->items.size(), 2u);
    EXPECT_EQ(item->items[1]->id, 5);
    EXPECT_NE(log.Text().find("^1" + folder.Native("cut.xml") + ": the file ends inside 'Items', its end tag missing\n"),
              std::string::npos)
        << log.Text();
    // The counterpart: a complete file must not bring the message.
    folder.Write("whole.xml", std::string("<XmlItem Id='3'><Items><XmlItem Id='4'/></Items></XmlItem>"));
    log.Clear();
    EXPECT_TRUE(x::LoadObject<Item>(folder.Path(u"whole.xml")));
    EXPECT_EQ(log.Text().find("end tag missing"), std::string::npos);
}

TEST_F(ObjectXml, ReferencesWaitForTheirTargets)
{
    std::vector<x::H<Item>> scene = {new Item, new Item};
    scene[1]->id = 42;
    ItemRef::scene = &scene;
    // ItemRef is not an Item. It stands in for one and is queued with its parent until the scene
    // can be searched for id 42.
    x::H<Item> back = As<Item>(FromText(u"<XmlItem><Link><XmlItemRef Target='42'/></Link></XmlItem>"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->link, nullptr);   // queued, not set
    x::ReferenceManager::Instance().ResolvePending();
    EXPECT_EQ(back->link, scene[1]);
    x::ReferenceManager::Instance().ResolvePending();   // the queue is empty now
    // A null reference is not queued, so the count below stays at 0.
    x::ReferenceManager::Instance().AddPending(nullptr, back.GetPtr(), nullptr);
    EXPECT_EQ(static_cast<x::ReferenceManagerImpl&>(x::ReferenceManager::Instance()).GetPendingCount(), 0u);
    ItemRef::scene = nullptr;
}

TEST_F(ObjectXml, FilesThatLoadThemselvesAreRefused)
{
    // Writes a file whose Loader names another path, and returns the path of the file itself, so
    // calls can be used directly as arguments.
    const auto write = [this](const std::string& name, const std::u16string& names) {
        folder.Write(name, "<XmlLoader File='" + pf::Utf16ToUtf8(names) + "'/>");
        return folder.Path(pf::Utf8ToUtf16(name));
    };
    // Follows loaded from Loader to Loader and counts the objects; an empty handle gives 0.
    const auto depth = [](const x::H<x::ManipulatedObject>& object) {
        size_t n = 0;
        for (auto* at = x::DynamicCast<Loader>(object); at; at = x::DynamicCast<Loader>(at->loaded))
            ++n;
        return n;
    };
    const std::u16string self = folder.Path(u"self.xml");
    write("self.xml", self);
    const std::u16string logged = u"^1Refused " + self + u": the file is already being loaded (it loads itself)\n";
    for (int round = 0; round < 2; ++round) {   // nothing of the first stays behind
        SCOPED_TRACE(round);
        log.Clear();
        // The outer object is created, its setter asks for the same file and is refused, and
        // loaded stays empty. That gives a depth of 1.
        EXPECT_EQ(depth(x::LoadObject(self)), 1u);
        EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(), logged), 1);
    }

    // Through another file, and by another spelling of its own name.
    const std::u16string a = folder.Path(u"a.xml");
    write("b.xml", a);
    write("a.xml", folder.Path(u"b.xml"));
    // a.xml loads b.xml, which asks for a.xml again. That request is refused, so two objects
    // remain.
    EXPECT_EQ(depth(x::LoadObject(a)), 2u);
    write("upper.xml", folder.Path(u"UPPER.XML"));
    // The two spellings differ in case alone and count as the same file, so the depth is again 1.
    EXPECT_EQ(depth(x::LoadObject(folder.Path(u"upper.xml"))), 1u);

    // A chain of different files ends after 16, and a load that throws leaves no trace.
    for (int i = 0; i < 20; ++i)
        write("chain" + std::to_string(i) + ".xml",
              folder.Path(u"chain" + pf::Utf8ToUtf16(std::to_string(i + 1)) + u".xml"));
    log.Clear();
    // The files chain0 to chain15 load, which makes 16, and the request for chain16 is refused and
    // named in the log.
    EXPECT_EQ(depth(x::LoadObject(folder.Path(u"chain0.xml"))), 16u);
    EXPECT_NE(log.Text().find("chain16.xml: more than 16 object files load one another"), std::string::npos);
    // The exception leaves two loads at once, that of the missing file and that of lost.xml around
    // it, and both have to be taken off the record.
    EXPECT_THROW(x::LoadObject(write("lost.xml", folder.Path(u"missing.xml"))), x::Exception);
    // The files chain4 to chain19 make exactly 16. Had the failed load left an entry behind, the
    // limit would come sooner and the depth would be smaller. The next file, chain20, was not
    // written, so it has to be refused before it is opened.
    EXPECT_EQ(depth(x::LoadObject(folder.Path(u"chain4.xml"))), 16u);
}

} // namespace

/*
 * Pins down the byte layout that WriteBinary gives a reflected object. The tests build small
 * objects and trees, take their records through BinaryRecordOf and compare them with bytes spelled
 * out by the Bytes builder. The expected layout is class id, class checksum, property values in
 * order of registration, then for each child group a count and the children's records. Id and
 * checksum are asked of the class at run time, the rest is written by hand.
 */
#include "base/xBinaryRecord.h"

#include "base/xClassBuilder.h"
#include "base/xMemoryStream.h"
#include "tests/support/ErrorText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Empty : public x::ImplementType<Empty> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"BinRecEmpty", &x::NewObject<Empty>); }
};

class Values : public x::ImplementType<Values> {
public:
    int32_t i = 7;
    float f = 2.5f;
    // Expected as 0x82 and then the two characters as 16-bit units, low byte first: 82 61 00 62
    // 00.
    std::u16string s = u"ab";
    x::Vector3_<float> v{1, 2, 3};
    std::vector<float> weights{1, 2};   // a container: no binary form

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"BinRecValues", &x::NewObject<Values>);
        cls.AddPublicProperty(u"I", &Values::i);
        cls.AddPublicProperty(u"F", &Values::f);
        cls.AddPublicProperty(u"S", &Values::s);
        cls.AddPublicProperty(u"V", &Values::v);
        cls.AddPublicPropertyList(u"Weights", &Values::weights);
    }
};

class Derived : public x::ImplementType<Derived, Values> {
public:
    // Four different bytes, so a wrong byte order cannot pass: the record must hold 04 03 02 01.
    uint32_t u = 0x01020304;
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"BinRecDerived", &x::NewObject<Derived>);
        cls.AddPublicProperty(u"U", &Derived::u);
    }
};

class Node : public x::ImplementType<Node> {
public:
    int32_t tag = 0;
    x::H<Node> one;
    std::vector<x::H<Node>> kids;

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"BinRecNode", &x::NewObject<Node>);
        cls.AddPublicProperty(u"Tag", &Node::tag);
        cls.AddChildHandle(u"One", &Node::one);
        cls.AddChildHandleList(u"Kids", &Node::kids);
    }
};

// Children that live inside their owner: an embedded object and records by value.
class Owner : public x::ImplementType<Owner> {
public:
    Empty embedded;
    std::vector<Empty> records = std::vector<Empty>(2);

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"BinRecOwner", &x::NewObject<Owner>);
        cls.AddChildObject(u"Embedded", &Owner::embedded);
        cls.AddChildRecordList(u"Records", &Owner::records);
    }
};

// The expected bytes, field by field.
class Bytes {
public:
    Bytes& I32(int32_t v) { return Raw(uint32_t(v), 4); }
    Bytes& U32(uint32_t v) { return Raw(v, 4); }
    Bytes& F32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return Raw(bits, 4);
    }
    Bytes& Head(const x::Class* cls) { return I32(cls->GetId()).U32(cls->GetChecksum()); }
    Bytes& Of(std::initializer_list<int> raw)
    {
        for (int b : raw)
            bytes.push_back(uint8_t(b));
        return *this;
    }
    std::vector<uint8_t> bytes;

private:
    // Emits the low byte first by shifting, whatever the byte order of the host: I32(-2) becomes
    // 0xFFFFFFFE and then FE FF FF FF.
    Bytes& Raw(uint32_t v, int n)
    {
        for (int k = 0; k < n; ++k)
            bytes.push_back(uint8_t(v >> (8 * k)));
        return *this;
    }
};

std::vector<uint8_t> BinaryRecordOf(x::ManipulatedObject& object)
{
    x::mStream stream;
    object.WriteBinary(stream);
    return std::vector<uint8_t>(stream.buffer, stream.buffer + stream.size);
}

TEST(BinaryRecord, ByteTables)
{
    const x::H<Empty> empty(new Empty);
    const x::H<Values> values(new Values);
    const x::H<Derived> derived(new Derived);
    derived->i = -2;

    struct Case {
        const char* name;
        x::ManipulatedObject* object;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no members: id and checksum alone", empty.GetPtr(), Bytes().Head(Empty::GetStaticClass()).bytes},
        {"every value in its binary form, the container writing nothing", values.GetPtr(),
         Bytes().Head(Values::GetStaticClass()).I32(7).F32(2.5f).Of({0x82, 'a', 0, 'b', 0}).F32(1).F32(2).F32(3).bytes},
        {"inherited properties first", derived.GetPtr(),
         Bytes().Head(Derived::GetStaticClass()).I32(-2).F32(2.5f).Of({0x82, 'a', 0, 'b', 0}).F32(1).F32(2).F32(3)
             .Of({4, 3, 2, 1}).bytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BinaryRecordOf(*c.object), c.bytes);
    }
    EXPECT_EQ(BinaryRecordOf(*empty).size(), 8u);
}

TEST(BinaryRecord, ChildGroupsCountTheirChildrenAndNestTheirRecords)
{
    const x::Class* node = Node::GetStaticClass();
    x::H<Node> root(new Node);
    root->tag = 1;
    for (int k = 0; k < 3; ++k) {
        root->kids.push_back(new Node);
        root->kids.back()->tag = 10 + k;
    }
    // A child held by a single handle that is null counts 1 and writes no record.
    auto leaf = [&](Bytes& b, int32_t tag) -> Bytes& { return b.Head(node).I32(tag).I32(1).I32(0); };
    Bytes expected;
    // Tag 1, then a count of 1 for the null One, then 3 for Kids; each leaf adds 20 bytes: head 8,
    // tag 4, and the counts 1 and 0.
    expected.Head(node).I32(1).I32(1).I32(3);
    leaf(expected, 10);
    leaf(expected, 11);
    leaf(expected, 12);
    EXPECT_EQ(BinaryRecordOf(*root), expected.bytes);

    // A shared child is written in full wherever it is held.
    root->one = root->kids[1];
    Bytes shared;
    // The count of 1 for One is now followed by a record, that of the child tagged 11, before the
    // 3 of Kids.
    shared.Head(node).I32(1).I32(1);
    leaf(shared, 11).I32(3);
    leaf(shared, 10);
    leaf(shared, 11);
    leaf(shared, 12);
    EXPECT_EQ(BinaryRecordOf(*root), shared.bytes);

    // Equal trees, equal records.
    x::H<Node> twin(new Node);
    twin->tag = 1;
    // A separate node, where root holds one node twice: the records must still match, since
    // sharing leaves no trace in them.
    twin->one = new Node;
    twin->one->tag = 11;
    for (int k = 0; k < 3; ++k) {
        twin->kids.push_back(new Node);
        twin->kids.back()->tag = 10 + k;
    }
    EXPECT_EQ(BinaryRecordOf(*twin), BinaryRecordOf(*root));
}

TEST(BinaryRecord, ACycleEndsInsteadOfRecursingForever)
{
    const x::Class* node = Node::GetStaticClass();
    x::H<Node> parent(new Node), child(new Node);
    parent->tag = 1;
    child->tag = 2;
    parent->one = child;
    child->one = parent;   // back up to the parent: written like a null child
    // Parent: head, tag 1, count 1. Child: head, tag 2, count 1 without a record for the way back,
    // 0 kids. The last 0 counts the parent's own kids.
    EXPECT_EQ(BinaryRecordOf(*parent), Bytes().Head(node).I32(1).I32(1).Head(node).I32(2).I32(1).I32(0).I32(0).bytes);
    // The two nodes hold each other by counted handles; without this cut neither count would reach
    // zero and both would leak.
    child->one.Reset();
}

TEST(BinaryRecord, EmbeddedChildrenAndRecords)
{
    const x::H<Owner> owner(new Owner);
    const x::Class* empty = Empty::GetStaticClass();
    // The embedded object counts 1, the two records count 2, and each adds a bare 8-byte head: 8 +
    // 4 + 8 + 4 + 16 = 40 bytes in all.
    EXPECT_EQ(BinaryRecordOf(*owner),
              Bytes().Head(Owner::GetStaticClass()).I32(1).Head(empty).I32(2).Head(empty).Head(empty).bytes);
}

TEST(BinaryRecord, SaveBinaryWritesTheRecordAsANewFile)
{
    test::TempFolder dir;
    const x::H<Values> values(new Values);
    // The record takes 8 + 4 + 4 + 5 + 12 = 33 bytes, so 100 old ones would leave a tail if the
    // file kept its length.
    dir.Write("values.bin", std::string(100, 'x'));   // truncated, not appended to
    values->SaveBinary(dir.Path(u"values.bin"));
    EXPECT_EQ(dir.Read("values.bin"), BinaryRecordOf(*values));

    // Only the first 20 characters, the fixed part of the message, are compared.
    EXPECT_EQ(test::ErrorText([&] { values->SaveBinary(dir.Path(u"missing/values.bin")); }).substr(0, 20),
              u"Failed to open file ");
    EXPECT_FALSE(dir.Exists("missing"));
}

} // namespace

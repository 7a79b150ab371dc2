#include "base/xCRC.h"
#include "base/xReflection.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <set>

namespace {

// A property that only names its type: enough for tables and declarations.
class FakeProperty : public x::ClassProperty {
public:
    FakeProperty(std::u16string name, std::u16string type) : ClassProperty(std::move(name)), type_(std::move(type)) {}
    std::u16string GetTypeName() const override { return type_; }
    int32_t GetElementType(int32_t) const override { return x::ValueType_Int; }
    int32_t GetValueType() const override { return x::ValueType_Int; }
    void SetElementText(x::ManipulatedObject*, const std::u16string&, int32_t) override {}
    std::u16string GetElementText(x::ManipulatedObject*, int32_t) const override { return {}; }
    int32_t GetElementCount() const override { return 1; }
    std::u16string GetText(x::ManipulatedObject*) const override { return {}; }
    void SetText(x::ManipulatedObject*, const std::u16string&) override {}
    void WriteBinary(x::ManipulatedObject*, x::Stream&) const override {}
    void ReadBinary(x::ManipulatedObject*, x::Stream&) override {}

private:
    std::u16string type_;
};

class FakeChild : public x::ScalarChildProperty {
public:
    FakeChild(std::u16string name, x::Class* cls) : ScalarChildProperty(std::move(name)), cls_(cls) {}
    x::Class* GetChildClass() const override { return cls_; }
    std::u16string GetChildTypeName() const override { return u"H_" + cls_->GetName(); }
    x::ManipulatedObject* AddDefault(x::ManipulatedObject*) override { return nullptr; }
    x::ManipulatedObject* SetChild(x::ManipulatedObject*, x::ManipulatedObject* child, bool quiet) override
    {
        if (!child->GetClass()->IsKindOf(cls_)) {
            if (!quiet) LogWrongChild(cls_, child->GetClass());
            return nullptr;
        }
        held_ = child;
        return child;
    }
    x::ManipulatedObject* Get(x::ManipulatedObject*, const x::ChildPosition&) const override { return held_.GetPtr(); }
    void Seek(x::ManipulatedObject*, x::ManipulatedObject* child, x::ChildPosition& p) const override
    {
        p.index = (child && child == held_.GetPtr()) ? 0 : 1;
    }
    bool Erase(x::ManipulatedObject*, x::ChildPosition&) override { held_.Reset(); return true; }
    void Clear(x::ManipulatedObject*) override {}
    bool HoldsReferences() const override { return true; }

private:
    x::Class* cls_;
    x::H<x::ManipulatedObject> held_;
};

class FakeArgument : public x::MethodArgument {
public:
    FakeArgument(std::u16string name, std::u16string type) : MethodArgument(std::move(name)), type_(std::move(type)) {}
    std::u16string GetTypeName() const override { return type_; }
    std::u16string GetText() const override { return {}; }
    void SetText(const std::u16string&) override {}

private:
    std::u16string type_;
};

class FakeMethod : public x::ClassMethod {
public:
    using ClassMethod::ClassMethod;
    void Invoke(x::ManipulatedObject*) override { ++calls; }
    int calls = 0;
};

// A small family: Shape <- Circle, Shape <- Square (siblings).
class Shape : public x::ImplementType<Shape> {
public:
    static void CreateStaticClass(x::StdClass& cls)
    {
        cls.RegisterAbstract(u"TestShape");
        cls.AddProperty(new FakeProperty(u"Name", u"string"));
        cls.AddProperty(new FakeProperty(u"Colour", u"Color"));
    }
};

class Circle : public x::ImplementType<Circle, Shape> {
public:
    static x::ManipulatedObject* Create() { return new Circle; }
    static void CreateStaticClass(x::StdClass& cls)
    {
        cls.AddBase(Shape::GetStaticClass());
        cls.Register(u"TestCircle", &Create);
        cls.AddProperty(new FakeProperty(u"Radius", u"float"));
        // A child of its own kind: the description is already published.
        cls.AddChildProperty(new FakeChild(u"Inner", Circle::GetStaticClass()));
        x::H<FakeMethod> grow(new FakeMethod(u"Grow"));
        grow->AddArgument(new FakeArgument(u"factor", u"float"));
        grow->AddArgument(new FakeArgument(u"steps", u"int"));
        grow->SetReturnArgument(new FakeArgument(u"", u"bool"));
        cls.AddMethod(grow);
        cls.AddMethod(new FakeMethod(u"Reset"));
    }
};

class Square : public x::ImplementType<Square, Shape> {
public:
    static x::ManipulatedObject* Create() { return new Square; }
    static void CreateStaticClass(x::StdClass& cls)
    {
        cls.AddBase(Shape::GetStaticClass());
        cls.Register(u"TestSquare", &Create);
    }
};

x::StdClass* NewClass()
{
    x::StdClass* cls = new x::StdClass;
    x::HoldStaticClass(cls);
    return cls;
}

x::ManipulatedObject* SpareFactory() { return new Square; }

std::vector<std::u16string> PropertyNames(const x::Class* cls)
{
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < cls->GetPropertyCount(); ++i)
        names.push_back(cls->GetProperty(i)->GetName());
    return names;
}

TEST(ClassRegistry, IdsFollowRegistrationOrder)
{
    x::StdClass* unregistered = NewClass();
    EXPECT_EQ(unregistered->GetId(), -1);
    x::StdClass* a = NewClass();
    x::StdClass* b = NewClass();
    a->Register(u"TestIdA", nullptr);
    b->RegisterAbstract(u"TestIdB");
    EXPECT_GE(a->GetId(), 1);
    EXPECT_EQ(b->GetId(), a->GetId() + 1);
    EXPECT_LT(Shape::GetStaticClass()->GetId(), Circle::GetStaticClass()->GetId());
}

TEST(ClassRegistry, KindOfMatrix)
{
    x::StdClass* left = NewClass();
    x::StdClass* right = NewClass();
    x::StdClass* both = NewClass();
    left->RegisterAbstract(u"TestLeft");
    right->RegisterAbstract(u"TestRight");
    both->AddBase(left);
    both->AddBase(right);
    both->RegisterAbstract(u"TestBoth");

    const x::Class* shape = Shape::GetStaticClass();
    const x::Class* circle = Circle::GetStaticClass();
    const x::Class* square = Square::GetStaticClass();
    struct Case { const x::Class* cls; const x::Class* of; bool kind; } cases[] = {
        {shape, shape, true},   {circle, shape, true},  {square, shape, true},
        {circle, circle, true}, {shape, circle, false}, {circle, square, false},
        {square, circle, false},{both, left, true},     {both, right, true},
        {left, right, false},   {left, both, false},    {circle, left, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.cls->GetName() + u" of " + c.of->GetName()));
        EXPECT_EQ(c.cls->IsKindOf(c.of->GetId()), c.kind);
    }
    EXPECT_EQ(both->GetDepth(), 1);
    EXPECT_EQ(circle->GetDepth(), 1);
}

TEST(ClassRegistry, RegistrationConflictsAreShownAndSkipped)
{
    test::LogCapture capture;
    x::StdClass* first = NewClass();
    first->Register(u"TestTaken", &SpareFactory);
    const x::ClassId firstId = first->GetId();

    first->Register(u"TestTakenAgain", nullptr);   // same class twice
    EXPECT_EQ(first->GetId(), firstId);
    EXPECT_EQ(first->GetName(), u"TestTaken");

    x::StdClass* sameName = NewClass();
    sameName->Register(u"TestTaken", nullptr);
    EXPECT_NE(sameName->GetId(), -1);              // keeps the id it was given

    x::StdClass* sameFactory = NewClass();
    sameFactory->Register(u"TestOtherName", &SpareFactory);

    EXPECT_EQ(capture.ReflectionErrors(), (std::vector<std::u16string>{
        u"TestTakenAgain: already registered",
        u"Class TestTaken already registered",
        u"Type TestOtherName already registered with name TestTaken",
    }));
    x::ClassRegistry& registry = x::ClassRegistry::Instance();
    EXPECT_EQ(registry.FindClass(u"TestTaken"), first);
    EXPECT_EQ(registry.FindClass(u"TestOtherName"), nullptr);
    x::H<x::ManipulatedObject> made(registry.CreateObject(u"TestTaken"));
    EXPECT_TRUE(x::DynamicCast<Square>(made.GetPtr()));
}

TEST(ClassRegistry, AbstractClassIsFoundButNotCreated)
{
    Circle::GetStaticClass();
    x::ClassRegistry& registry = x::ClassRegistry::Instance();
    EXPECT_EQ(registry.FindClass(u"TestShape"), Shape::GetStaticClass());
    EXPECT_EQ(registry.CreateObject(u"TestShape"), nullptr);
    EXPECT_EQ(registry.CreateObject(u"NoSuchClass"), nullptr);
    x::H<x::ManipulatedObject> c(registry.CreateObject(u"TestCircle"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetClass(), Circle::GetStaticClass());
    EXPECT_EQ(c->GetRefCount(), 1);
}

TEST(ClassRegistry, InheritedMembersComeFirst)
{
    EXPECT_EQ(PropertyNames(Circle::GetStaticClass()),
              (std::vector<std::u16string>{u"Name", u"Colour", u"Radius"}));
    EXPECT_EQ(Circle::GetStaticClass()->FindProperty(u"Colour"), Shape::GetStaticClass()->FindProperty(u"Colour"));
    EXPECT_EQ(Circle::GetStaticClass()->FindProperty(u"colour"), nullptr);   // names are exact
    EXPECT_EQ(Circle::GetStaticClass()->GetChildProperty(5), nullptr);
}

TEST(ClassRegistry, MemberErrors)
{
    test::LogCapture capture;
    x::StdClass* cls = NewClass();
    EXPECT_FALSE(cls->CheckRegistered());
    cls->RegisterAbstract(u"TestMembers");
    EXPECT_TRUE(cls->CheckRegistered());
    cls->AddProperty(new FakeProperty(u"P", u"int"));
    cls->AddProperty(new FakeProperty(u"P", u"float"));
    cls->AddChildProperty(new FakeChild(u"C", cls));
    cls->AddChildProperty(new FakeChild(u"C", cls));
    cls->AddMethod(new FakeMethod(u"M"));
    cls->AddMethod(new FakeMethod(u"M"));
    EXPECT_EQ(capture.ReflectionErrors(), (std::vector<std::u16string>{
        u"Register class first",
        u"TestMembers:P property already defined",
        u"TestMembers:C child property already defined",
        u"TestMembers:M() method already defined",
    }));
    EXPECT_EQ(cls->GetPropertyCount(), 1);
    EXPECT_EQ(cls->GetProperty(0)->GetTypeName(), u"int");
}

TEST(ClassRegistry, DeclarationTextAndChecksum)
{
    const x::Class* circle = Circle::GetStaticClass();
    const std::u16string expected =
        u"class TestCircle: public TestShape\n{\n"
        u"  string Name;\n  Color Colour;\n  float Radius;\n"
        u"\n  H_TestCircle Inner;\n"
        u"\n  bool Grow(float factor, int steps);\n  <undefined>Reset();\n"
        u"};";
    EXPECT_EQ(circle->GetDeclaration(), expected);
    const std::string narrow = pf::Utf16ToUtf8(expected);   // plain ASCII here
    EXPECT_EQ(circle->GetChecksum(), static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(narrow.data()),
                                                                   static_cast<uInt>(narrow.size()))));
    EXPECT_EQ(Shape::GetStaticClass()->GetDeclaration(),
              u"class TestShape\n{\n  string Name;\n  Color Colour;\n};");
}

TEST(ClassRegistry, DeclarationUsesTheCodePage)
{
    x::StdClass* cls = NewClass();
    cls->RegisterAbstract(u"TestPrice\u20AC");
    cls->UpdateChecksum();
    const unsigned char expected[] = "class TestPrice\x80\n{\n};";
    EXPECT_EQ(cls->GetChecksum(), x::Crc32(0, expected, sizeof(expected) - 1));
}

TEST(ClassRegistry, VisitAllReachesEveryClassThroughDerivedLinks)
{
    struct Collect : x::ClassVisitor {
        void VisitClass(x::Class* cls) override { seen.push_back(cls->GetName()); }
        std::vector<std::u16string> seen;
    } collect;
    Circle::GetStaticClass();
    Square::GetStaticClass();
    x::ClassRegistry::Instance().VisitAll(collect);
    auto at = std::find(collect.seen.begin(), collect.seen.end(), u"TestShape");
    ASSERT_NE(at, collect.seen.end());
    ASSERT_GE(collect.seen.end() - at, 3);
    EXPECT_EQ(at[1], u"TestCircle");
    EXPECT_EQ(at[2], u"TestSquare");
    EXPECT_EQ(std::count(collect.seen.begin(), collect.seen.end(), u"TestCircle"), 1);
}

TEST(ClassRegistry, CensusOfRegisteredClasses)
{
    Circle::GetStaticClass();
    Square::GetStaticClass();
    std::set<std::u16string> names;
    for (x::Class* cls : x::ClassRegistry::Instance().GetClasses()) {
        SCOPED_TRACE(pf::Utf16ToUtf8(cls->GetName()));
        EXPECT_TRUE(names.insert(cls->GetName()).second);
        for (int32_t i = 0; i < cls->GetBaseCount(); ++i)
            EXPECT_LT(cls->GetBase(i)->GetId(), cls->GetId()) << "base registered after derived";
    }
}

TEST(DynamicCast, NullDerivedAndSibling)
{
    x::H<Circle> circle(new Circle);
    x::ManipulatedObject* asObject = circle.GetPtr();
    EXPECT_EQ(x::DynamicCast<Circle>(static_cast<x::ManipulatedObject*>(nullptr)), nullptr);
    EXPECT_EQ(x::DynamicCast<Shape>(asObject), circle.GetPtr());
    EXPECT_EQ(x::DynamicCast<Circle>(*asObject), circle.GetPtr());
    EXPECT_EQ(x::DynamicCast<Square>(asObject), nullptr);
}

TEST(ChildProperty, WrongClassIsRefusedAndLoggedUnlessQuiet)
{
    test::LogCapture capture;
    x::H<Circle> owner(new Circle);
    x::H<Square> square(new Square);
    x::ChildProperty* inner = Circle::GetStaticClass()->FindChildProperty(u"Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->SetChild(owner.GetPtr(), square.GetPtr(), true), nullptr);
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(inner->SetChild(owner.GetPtr(), square.GetPtr(), false), nullptr);
    EXPECT_EQ(capture.Lines(), std::vector<std::u16string>{u"^3'TestCircle' : expected, but 'TestSquare' found\n"});

    x::H<Circle> child(new Circle);
    EXPECT_EQ(inner->Remove(owner.GetPtr(), child.GetPtr()), nullptr);   // not a child yet
    ASSERT_NE(inner->SetChild(owner.GetPtr(), child.GetPtr(), false), nullptr);
    x::ChildPosition p;
    int visited = 0;
    for (inner->Begin(owner.GetPtr(), p); !inner->IsEnd(owner.GetPtr(), p); inner->Next(owner.GetPtr(), p))
        ++visited;
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(inner->GetChildLabel(owner.GetPtr(), p), u"Inner");
    EXPECT_EQ(inner->Remove(owner.GetPtr(), child.GetPtr()), child.GetPtr());
}

TEST(ClassMethod, ArgumentsByIndex)
{
    x::ClassMethod* grow = Circle::GetStaticClass()->FindMethod(u"Grow");
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ(grow->GetArgumentCount(), 2);
    EXPECT_EQ(grow->GetArgument(1)->GetName(), u"steps");
    EXPECT_THROW(grow->GetArgument(2), std::out_of_range);
    EXPECT_THROW(grow->GetArgument(-1), std::out_of_range);
}

} // namespace

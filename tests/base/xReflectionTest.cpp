/*
 * Checks the run-time class descriptions: their ids, names, bases, members, declaration texts and
 * checksums, and the lookup, creation and casts built on them. A test class derives from
 * ImplementType, whose getter builds the description on its first call and returns the same one
 * afterwards. Ids are handed out in order of registration, so several tests depend on which getter
 * is called first. The registry is shared by the whole process: a class name may be used once, and
 * descriptions made by hand are kept alive in HandMade. The fakes carry just enough to fill member
 * tables and declaration texts.
 */
#include "base/xCRC.h"
#include "base/xReflection.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <cstdio>
#include <cstdlib>
#include <set>

// Counts the allocations of the whole test program, for the rule that a built class
// costs no allocation when it is asked for again.
std::atomic<long> gNewCalls{0};

// Replaces the global form for the program; the standard array form ends up here as well. The
// counter is atomic because allocations may come from different threads.
void* operator new(size_t size)
{
    ++gNewCalls;
    // malloc may answer a request for zero bytes with null, which operator new must not return, so
    // at least one byte is asked for.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The nothrow form too (std::stable_sort takes its buffer so): else the sanitizer's own
// form allocates and the free below releases what it did not allocate.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    ++gNewCalls;
    // Failure is reported as null here, as callers of the nothrow form expect.
    return std::malloc(size ? size : 1);
}
// Kept out of line: inlined into a delete-expression, the optimiser would see a pointer
// from operator new reach free and call the pair mismatched.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
// Compilers may call this sized form instead of the plain one. Each replaced form has to end in
// free, because the memory came from malloc.
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// A property that only names its type: enough for tables and declarations.
class FakeProperty : public x::ClassProperty {
public:
    FakeProperty(std::u16string name, std::u16string type) : ClassProperty(std::move(name)), type_(std::move(type)) {}
    // This text stands before the member's name in a declaration, as in "string Name;".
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

// Names its child class through a getter, asked only when the class needs it (for the
// declaration text), as the real child properties do.
class FakeChild : public x::ScalarChildProperty {
public:
    using ClassOf = x::Class* (*)();
    FakeChild(std::u16string name, ClassOf classOf) : ScalarChildProperty(std::move(name)), classOf_(classOf) {}
    x::Class* GetChildClass() const override { return classOf_(); }
    // Uses the registered name of the child class, so building the declaration text of the owner
    // also builds the child class if nothing has done so yet.
    std::u16string GetChildTypeName() const override { return u"H_" + classOf_()->GetName(); }
    x::ManipulatedObject* AddDefault(x::ManipulatedObject*) override { return nullptr; }
    // The child must not be null, as its class is asked for at once. A refused child leaves the
    // one already held in place.
    x::ManipulatedObject* SetChild(x::ManipulatedObject*, x::ManipulatedObject* child, bool quiet) override
    {
        if (!child->GetClass()->IsKindOf(GetChildClass())) {
            // Quiet suppresses just the log line; the refusal and the null result are the same.
            if (!quiet) LogWrongChild(GetChildClass(), child->GetClass());
            return nullptr;
        }
        held_ = child;
        return child;
    }
    x::ManipulatedObject* Get(x::ManipulatedObject*, const x::ChildPosition&) const override { return held_.GetPtr(); }
    void Seek(x::ManipulatedObject*, x::ManipulatedObject* child, x::ChildPosition& p) const override
    {
        // Position 0 is the single slot and 1 is the end. The null test matters when nothing is
        // held: without it a null child would match the empty handle and count as found.
        p.index = (child && child == held_.GetPtr()) ? 0 : 1;
    }
    // Drops the reference held here, so the child lives on only if someone else holds one.
    bool Erase(x::ManipulatedObject*, x::ChildPosition&) override { held_.Reset(); return true; }
    void Clear(x::ManipulatedObject*) override {}
    bool HoldsReferences() const override { return true; }

private:
    ClassOf classOf_;
    // The child is kept in the property and not in the owner, which the methods ignore. Since the
    // property belongs to the class description, every owner sees the same child.
    x::H<x::ManipulatedObject> held_;
};

// GetStaticClass returns a StdClass pointer, so its address does not fit the function type
// FakeChild stores. This wrapper converts the result to x::Class*.
template <class T>
x::Class* ClassOf() { return T::GetStaticClass(); }

class FakeArgument : public x::MethodArgument {
public:
    FakeArgument(std::u16string name, std::u16string type) : MethodArgument(std::move(name)), type_(std::move(type)) {}
    std::u16string GetTypeName() const override { return type_; }
    std::u16string GetText() const override { return {}; }
    void SetText(const std::u16string&) override {}

private:
    std::u16string type_;
};

// The inherited constructors let a method be made from its name alone; arguments and the return
// type are added later.
class FakeMethod : public x::ClassMethod {
public:
    using ClassMethod::ClassMethod;
    void Invoke(x::ManipulatedObject*) override { ++calls; }
    int calls = 0;
};

// A small family: Shape <- Circle, Shape <- Square (siblings).
class Shape : public x::ImplementType<Shape> {
public:
    static void DescribeClass(x::StdClass& cls)
    {
        // Gives the class a name and an id but no factory, so it can be found and used as a base
        // while CreateObject returns null for it.
        cls.RegisterAbstract(u"TestShape");
        cls.AddProperty(new FakeProperty(u"Name", u"string"));
        cls.AddProperty(new FakeProperty(u"Colour", u"Color"));
    }
};

class Circle : public x::ImplementType<Circle, Shape> {
public:
    // Set while the class is described and read by InheritedMembersComeFirst.
    static inline bool describedItself = false;
    static x::ManipulatedObject* Create() { return new Circle; }
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"TestCircle", &Create);
        cls.AddProperty(new FakeProperty(u"Radius", u"float"));
        // A child of its own kind: the description is already published.
        cls.AddChildProperty(new FakeChild(u"Inner", &ClassOf<Circle>));
        // Calls the getter from inside the build it started. It has to return the description in
        // progress; building again would recurse without end.
        describedItself = Circle::GetStaticClass() == &cls;
        // The handle keeps the method alive while arguments are added. It lets go at the end of
        // this function, and the reference of the description remains.
        x::H<FakeMethod> grow(new FakeMethod(u"Grow"));
        grow->AddArgument(new FakeArgument(u"factor", u"float"));
        grow->AddArgument(new FakeArgument(u"steps", u"int"));
        // Only the type of the return argument appears in the declaration, as in "bool Grow(", so
        // its name is empty.
        grow->SetReturnArgument(new FakeArgument(u"", u"bool"));
        cls.AddMethod(grow);
        // Without a return argument the declaration shows "<undefined>" in place of the type.
        cls.AddMethod(new FakeMethod(u"Reset"));
    }
};

class Square : public x::ImplementType<Square, Shape> {
public:
    static x::ManipulatedObject* Create() { return new Square; }
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"TestSquare", &Create); }
};

// Classes described by hand, outside any getter, for the registry's own rules.
std::vector<x::H<x::Class>>& HandMade()
{
    // The registry still lists these classes after the test that made them, and the census walks
    // them later, so the handles must outlive the single test. The census also uses this list to
    // tell them from built classes.
    static std::vector<x::H<x::Class>> classes;
    return classes;
}

// The result has no name and the id -1 until the caller registers it. The pointer stays valid
// because HandMade holds a reference.
x::StdClass* NewClass()
{
    x::StdClass* cls = new x::StdClass;
    HandMade().push_back(cls);
    return cls;
}

// A factory of its own, because the registry refuses a function that is already registered and
// Square::Create belongs to TestSquare.
x::ManipulatedObject* SpareFactory() { return new Square; }

// Keeps index order and includes inherited properties, so the tests can compare the order as well
// as the names.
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
    // Nothing else registers between the two calls, so the ids are neighbours.
    EXPECT_EQ(b->GetId(), a->GetId() + 1);
    // Holds in whatever order the two getters run, since building Circle builds Shape first.
    EXPECT_LT(Shape::GetStaticClass()->GetId(), Circle::GetStaticClass()->GetId());
}

TEST(ClassRegistry, KindOfMatrix)
{
    x::StdClass* left = NewClass();
    x::StdClass* right = NewClass();
    x::StdClass* both = NewClass();
    left->RegisterAbstract(u"TestLeft");
    right->RegisterAbstract(u"TestRight");
    // Here the bases are added before the class registers; Machine further down does it the other
    // way round.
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
    // Depth counts levels and not bases: two bases side by side still make a depth of 1.
    EXPECT_EQ(both->GetDepth(), 1);
    EXPECT_EQ(circle->GetDepth(), 1);
}

TEST(ClassRegistry, RegistrationConflictsAreShownAndSkipped)
{
    // Has to exist before the first conflict, or its message would not be captured.
    test::LogCapture capture;
    x::StdClass* first = NewClass();
    first->Register(u"TestTaken", &SpareFactory);
    const x::ClassId firstId = first->GetId();

    // The refused second call must change neither the id nor the name.
    first->Register(u"TestTakenAgain", nullptr);   // same class twice
    EXPECT_EQ(first->GetId(), firstId);
    EXPECT_EQ(first->GetName(), u"TestTaken");

    x::StdClass* sameName = NewClass();
    sameName->Register(u"TestTaken", nullptr);
    EXPECT_NE(sameName->GetId(), -1);              // keeps the id it was given

    x::StdClass* sameFactory = NewClass();
    // A factory stands for one type, so offering it again under another name is a conflict, and
    // the new name is not entered.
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
    // SpareFactory makes a Square, so the cast shows that the factory of the first registration is
    // still the one in use.
    EXPECT_TRUE(x::DynamicCast<Square>(made.GetPtr()));
}

TEST(ClassRegistry, AbstractClassIsFoundButNotCreated)
{
    // Building Circle registers Shape too, so both names can be found below even if this test runs
    // alone.
    Circle::GetStaticClass();
    x::ClassRegistry& registry = x::ClassRegistry::Instance();
    EXPECT_EQ(registry.FindClass(u"TestShape"), Shape::GetStaticClass());
    EXPECT_EQ(registry.CreateObject(u"TestShape"), nullptr);
    EXPECT_EQ(registry.CreateObject(u"NoSuchClass"), nullptr);
    x::H<x::ManipulatedObject> c(registry.CreateObject(u"TestCircle"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetClass(), Circle::GetStaticClass());
    // The handle has the only reference; the registry keeps none to the objects it creates.
    EXPECT_EQ(c->GetRefCount(), 1);
}

TEST(ClassRegistry, InheritedMembersComeFirst)
{
    // Nothing in this test has called the getter yet, so the description must have been built
    // earlier.
    EXPECT_TRUE(Circle::describedItself);
    EXPECT_EQ(PropertyNames(Circle::GetStaticClass()),
              (std::vector<std::u16string>{u"Name", u"Colour", u"Radius"}));
    // Both lookups return the same pointer: a derived class shares the property objects of its
    // base instead of copying them.
    EXPECT_EQ(Circle::GetStaticClass()->FindProperty(u"Colour"), Shape::GetStaticClass()->FindProperty(u"Colour"));
    EXPECT_EQ(Circle::GetStaticClass()->FindProperty(u"colour"), nullptr);   // names are exact
    // Circle has a single child property; an index past the end gives null and no exception.
    EXPECT_EQ(Circle::GetStaticClass()->GetChildProperty(5), nullptr);
}

TEST(ClassRegistry, MemberErrors)
{
    test::LogCapture capture;
    x::StdClass* cls = NewClass();
    // This failed check logs "Register class first", the first line expected below. The successful
    // one after registration logs nothing.
    EXPECT_FALSE(cls->CheckRegistered());
    cls->RegisterAbstract(u"TestMembers");
    EXPECT_TRUE(cls->CheckRegistered());
    cls->AddProperty(new FakeProperty(u"P", u"int"));
    // Names alone decide: a different type does not make it another property. The first one stays,
    // which the type "int" at the end confirms.
    cls->AddProperty(new FakeProperty(u"P", u"float"));
    cls->AddChildProperty(new FakeChild(u"C", &ClassOf<Shape>));
    cls->AddChildProperty(new FakeChild(u"C", &ClassOf<Shape>));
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
    // Inherited properties are repeated ahead of the class's own. Child properties and methods
    // each form a group set off by a blank line.
    const std::u16string expected =
        u"class TestCircle: public TestShape\n{\n"
        u"  string Name;\n  Color Colour;\n  float Radius;\n"
        u"\n  H_TestCircle Inner;\n"
        u"\n  bool Grow(float factor, int steps);\n  <undefined>Reset();\n"
        u"};";
    EXPECT_EQ(circle->GetDeclaration(), expected);
    const std::string narrow = pf::Utf16ToUtf8(expected);   // plain ASCII here
    // The checksum covers the bytes of the text without a terminating zero. For ASCII the UTF-8
    // bytes equal those of the code page, so the conversion above serves here.
    EXPECT_EQ(circle->GetChecksum(), static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(narrow.data()),
                                                                   static_cast<uInt>(narrow.size()))));
    // With no base, no child properties and no methods, the colon and the blank lines disappear as
    // well.
    EXPECT_EQ(Shape::GetStaticClass()->GetDeclaration(),
              u"class TestShape\n{\n  string Name;\n  Color Colour;\n};");
}

TEST(ClassRegistry, DeclarationUsesTheCodePage)
{
    x::StdClass* cls = NewClass();
    // The euro sign is the single byte 0x80 in the Windows code page but three bytes in UTF-8, so
    // the checksum shows which encoding was used.
    cls->RegisterAbstract(u"TestPrice\u20AC");
    // A description made by hand has no getter to compute its checksum, so it is asked for here.
    cls->UpdateChecksum();
    const unsigned char expected[] = "class TestPrice\x80\n{\n};";
    // The minus 1 leaves out the zero that ends the literal.
    EXPECT_EQ(cls->GetChecksum(), x::Crc32(0, expected, sizeof(expected) - 1));
}

TEST(ClassRegistry, VisitAllReachesEveryClassThroughDerivedLinks)
{
    struct Collect : x::ClassVisitor {
        void VisitClass(x::Class* cls) override { seen.push_back(cls->GetName()); }
        std::vector<std::u16string> seen;
    } collect;
    x::ClassRegistry::Instance().VisitAll(collect);
    auto at = std::find(collect.seen.begin(), collect.seen.end(), u"TestShape");
    ASSERT_NE(at, collect.seen.end());
    // Guards at[1] and at[2] below, which would otherwise read past the end if fewer than two
    // names followed.
    ASSERT_GE(collect.seen.end() - at, 3);
    // The derived classes follow in the order they added the base, which is the order
    // in which their forcers ran.
    const std::vector<x::Class*>& derived = Shape::GetStaticClass()->GetDerived();
    // Counts the classes derived directly from Shape, so another one added to this program has to
    // be reflected here.
    ASSERT_EQ(derived.size(), 2u);
    EXPECT_EQ(at[1], derived[0]->GetName());
    EXPECT_EQ(at[2], derived[1]->GetName());
    EXPECT_LT(derived[0]->GetId(), derived[1]->GetId());
    // Being reached through its base must not make a class turn up a second time.
    EXPECT_EQ(std::count(collect.seen.begin(), collect.seen.end(), u"TestCircle"), 1);
}

// Every class registered in this test binary: names unique, every base registered and
// complete before the class copies it (its id smaller, unless the class registered
// before adding its base), and every class with a factory creates its own objects.
TEST(ClassRegistry, CensusOfRegisteredClasses)
{
    std::set<std::u16string> names;
    std::set<x::ClassId> ids;
    // A copy, so the loop stays valid if creating an object registers another class. What it
    // contains depends on which classes have been built by now.
    std::vector<x::Class*> classes = x::ClassRegistry::Instance().GetClasses();
    EXPECT_FALSE(classes.empty());
    for (x::Class* cls : classes) {
        SCOPED_TRACE(pf::Utf16ToUtf8(cls->GetName()));
        // The insertion fails for a name already seen, which is how a duplicate shows up.
        EXPECT_TRUE(names.insert(cls->GetName()).second);
        EXPECT_TRUE(ids.insert(cls->GetId()).second);
        EXPECT_GE(cls->GetId(), 1);
        for (int32_t i = 0; i < cls->GetBaseCount(); ++i) {
            const x::Class* base = cls->GetBase(i);
            EXPECT_GE(base->GetId(), 1);
            // A class that registers before adding its base has its own id at the front of its
            // ancestor list. Its base may then have the larger id, as with Machine.
            const bool registeredFirst = cls->GetAncestorIds().front() == cls->GetId();
            EXPECT_TRUE(base->GetId() < cls->GetId() || registeredFirst) << "base registered after derived";
            EXPECT_TRUE(cls->IsKindOf(base));
        }
        const bool handMade = std::any_of(HandMade().begin(), HandMade().end(),
                                          [cls](const x::H<x::Class>& h) { return h.GetPtr() == cls; });
        // Handmade classes cannot meet the checks below: their checksum is not computed by a
        // getter, and TestTaken creates objects whose class is TestSquare.
        if (handMade)
            continue;
        EXPECT_NE(cls->GetChecksum(), 0u);
        x::H<x::ManipulatedObject> made(x::ClassRegistry::Instance().CreateObject(cls->GetName()));
        // Null is the proper answer for an abstract class, so only objects that were made are
        // compared.
        if (made) {
            EXPECT_EQ(made->GetClass(), cls);
        }
    }
}

// --- Class builders -------------------------------------------------------------------
// The classes below are never constructed, so nothing instantiates their forcers: each
// test decides which getter runs first.

// Counts how often a declaration text is built.
class CountingProperty : public FakeProperty {
public:
    CountingProperty() : FakeProperty(u"Counted", u"int") {}
    // The type name is asked for once each time the declaration text is built, so the count equals
    // the number of builds. The counter is static and can therefore change in a const method.
    std::u16string GetTypeName() const override { ++calls; return FakeProperty::GetTypeName(); }
    static inline int calls = 0;
};

class OnceBuilt : public x::ImplementType<OnceBuilt> {
public:
    static void DescribeClass(x::StdClass& cls)
    {
        cls.RegisterAbstract(u"TestOnceBuilt");
        cls.AddProperty(new CountingProperty);
    }
};

TEST(ClassBuilder, GetterBuildsOnceAndChecksumsOnce)
{
    x::StdClass* first = OnceBuilt::GetStaticClass();
    EXPECT_EQ(CountingProperty::calls, 1);
    EXPECT_EQ(OnceBuilt::GetStaticClass(), first);
    // Unchanged after the second getter call: it returned the finished description without
    // building the text again.
    EXPECT_EQ(CountingProperty::calls, 1);
    EXPECT_NE(first->GetChecksum(), 0u);
    EXPECT_EQ(x::ClassRegistry::Instance().FindClass(u"TestOnceBuilt"), first);
}

class LateBase : public x::ImplementType<LateBase> {
public:
    static void DescribeClass(x::StdClass& cls)
    {
        cls.RegisterAbstract(u"TestLateBase");
        cls.AddProperty(new FakeProperty(u"B", u"int"));
    }
};

class EarlyDerived : public x::ImplementType<EarlyDerived, LateBase> {
public:
    static void DescribeClass(x::StdClass& cls)
    {
        cls.RegisterAbstract(u"TestEarlyDerived");
        cls.AddProperty(new FakeProperty(u"D", u"int"));
    }
};

TEST(ClassBuilder, DerivedForcedFirstStillRegistersItsBaseFirst)
{
    // The derived getter has to come first; with the two lines swapped the test would pass without
    // showing anything.
    const x::Class* derived = EarlyDerived::GetStaticClass();
    const x::Class* base = LateBase::GetStaticClass();   // its own forcer finds it built
    EXPECT_LT(base->GetId(), derived->GetId());
    EXPECT_EQ(derived->GetBase(0), base);
    // The base has to be complete before its properties are copied, or B would be missing here.
    EXPECT_EQ(PropertyNames(derived), (std::vector<std::u16string>{u"B", u"D"}));
    EXPECT_EQ(derived->GetDeclaration(), u"class TestEarlyDerived: public TestLateBase\n{\n  int B;\n  int D;\n};");
}

// Registers before it adds its base, as a description written inline in the builder.
class MachineBase : public x::ImplementType<MachineBase> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"TestMachineBase"); }
};

class Machine : public x::ImplementType<Machine, MachineBase> {
public:
    // Takes the place of the builder inherited from ImplementType, so adding the base is up to
    // this function.
    static void CreateStaticClass(x::StdClass& cls)
    {
        cls.RegisterAbstract(u"TestMachine");
        // The class has its id by now, so a base that is built by this call gets the next one.
        cls.AddBase(MachineBase::GetStaticClass());
    }
};

TEST(ClassBuilder, InlineFormTakesItsIdBeforeItsBase)
{
    // Must run before the getter of the base. Were the base built first, it would have the smaller
    // id.
    const x::Class* machine = Machine::GetStaticClass();
    const x::Class* base = MachineBase::GetStaticClass();
    EXPECT_EQ(base->GetId(), machine->GetId() + 1);
    EXPECT_TRUE(machine->IsKindOf(base));
    EXPECT_FALSE(base->IsKindOf(machine));
    EXPECT_EQ(machine->GetDepth(), 1);
}

// A class whose name is formed from another class's registered name, as the key-frame
// animations are named after their key class.
class KeyClass : public x::ImplementType<KeyClass> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"TestKey_Quat"); }
};

class KeyedBase : public x::ImplementType<KeyedBase> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"TestKeyedBase"); }
};

class Keyed : public x::ImplementType<Keyed, KeyedBase> {
public:
    static void DescribeClass(x::StdClass& cls)
    {
        // The name is put together before RegisterAbstract is entered, so KeyClass is built and
        // registered ahead of this class. If the base has id 20, the key class gets 21 and this
        // one 22.
        cls.RegisterAbstract(u"TestKeyed__" + KeyClass::GetStaticClass()->GetName());
    }
};

TEST(ClassBuilder, KeyClassRegistersBetweenBaseAndClass)
{
    // Has to be the first getter called for the three classes, as the ids below record the order
    // of this one build.
    const x::Class* keyed = Keyed::GetStaticClass();
    EXPECT_EQ(keyed->GetName(), u"TestKeyed__TestKey_Quat");
    const x::ClassId base = KeyedBase::GetStaticClass()->GetId();
    EXPECT_EQ(KeyClass::GetStaticClass()->GetId(), base + 1);
    EXPECT_EQ(keyed->GetId(), base + 2);
}

// A class named only by a child property registers while the owner's checksum is
// computed: right after the owner, before the next class that is forced.
class Named : public x::ImplementType<Named> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"TestNamedByChild"); }
};

class Owner : public x::ImplementType<Owner> {
public:
    static void DescribeClass(x::StdClass& cls)
    {
        cls.RegisterAbstract(u"TestOwner");
        // Passes only the address of the getter, so Named is not built at this point.
        cls.AddChildProperty(new FakeChild(u"Blender", &ClassOf<Named>));
    }
};

class NextForced : public x::ImplementType<NextForced> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"TestNextForced"); }
};

TEST(ClassBuilder, ClassNamedByChildRegistersRightAfterItsOwner)
{
    const x::ClassId owner = Owner::GetStaticClass()->GetId();
    const x::ClassId next = NextForced::GetStaticClass()->GetId();
    // Named was built during the first call above. Had it waited until now, NextForced would have
    // owner + 1 and Named a later id.
    EXPECT_EQ(Named::GetStaticClass()->GetId(), owner + 1);
    EXPECT_EQ(next, owner + 2);
    // The blank line ahead of the child properties is there even when the class has no plain
    // properties.
    EXPECT_EQ(Owner::GetStaticClass()->GetDeclaration(), u"class TestOwner\n{\n\n  H_TestNamedByChild Blender;\n};");
}

TEST(ClassBuilder, GetterAndCastAllocateNothingOnceBuilt)
{
    // Made before the count is read, so its own allocation stays out of the comparison.
    x::H<Circle> circle(new Circle);
    x::ManipulatedObject* object = circle.GetPtr();
    const long before = gNewCalls.load();
    int hits = 0;
    for (int i = 0; i < 1000; ++i) {
        hits += x::DynamicCast<Shape>(object) != nullptr;
        // Adds nothing to hits, as a Circle is no Square; it is here because a failed cast must
        // not allocate either. The other two add one each, giving 2000.
        hits += x::DynamicCast<Square>(object) != nullptr;
        hits += Circle::GetStaticClass() == object->GetClass();
    }
    EXPECT_EQ(gNewCalls.load(), before);
    EXPECT_EQ(hits, 2000);
}

// Tells on stderr when a class description is destroyed.
class ReleaseReporter : public x::BasicObject {
public:
    // The name is copied now, because the description is already being destroyed when the callback
    // runs. A weak reference does not keep the class alive, so watching it does not alter the
    // order of release.
    explicit ReleaseReporter(x::Class* cls) : name_(pf::Utf16ToUtf8(cls->GetName())) { cls->AddWeakRef(this); }
    // Writes to stderr because the exit test matches what the child process prints there.
    void OnObjectDestroyed(x::BasicObject*) override { std::fprintf(stderr, "released %s;", name_.c_str()); }

private:
    std::string name_;
};

class ExitBase : public x::ImplementType<ExitBase> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"TestExitBase"); }
};

class ExitDerived : public x::ImplementType<ExitDerived, ExitBase> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"TestExitDerived"); }
};

class ExitLater : public x::ImplementType<ExitLater> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.RegisterAbstract(u"TestExitLater"); }
};

// They live until the process ends.
ReleaseReporter* gReporters[3];

void BuildAndExit()
{
    // Builds ExitBase too, inside its own build. The order of these two calls fixes the order of
    // release; the reporters only attach to finished descriptions.
    ExitDerived::GetStaticClass();
    ExitLater::GetStaticClass();
    gReporters[0] = new ReleaseReporter(ExitBase::GetStaticClass());
    gReporters[1] = new ReleaseReporter(ExitDerived::GetStaticClass());
    gReporters[2] = new ReleaseReporter(ExitLater::GetStaticClass());
    // Unlike an abort, a normal exit runs the queued releases that the test wants to see.
    std::exit(0);
}

// The build happens in a child process, so its exit does not end the test program. Releases are
// queued as derived, base, later and run backwards.
TEST(ClassBuilder, HoldersAreReleasedNewestFirstAtExit)
{
    // The derived getter queues its holder's release before it builds, so the base
    // built inside that build is released before it.
    EXPECT_EXIT(BuildAndExit(), ::testing::ExitedWithCode(0),
        "released TestExitLater;released TestExitBase;released TestExitDerived;");
}

TEST(DynamicCast, NullDerivedAndSibling)
{
    x::H<Circle> circle(new Circle);
    x::ManipulatedObject* asObject = circle.GetPtr();
    // The cast gives the null pointer a type, from which the template can deduce its argument.
    EXPECT_EQ(x::DynamicCast<Circle>(static_cast<x::ManipulatedObject*>(nullptr)), nullptr);
    EXPECT_EQ(x::DynamicCast<Shape>(asObject), circle.GetPtr());
    // The form taking a reference also returns a pointer.
    EXPECT_EQ(x::DynamicCast<Circle>(*asObject), circle.GetPtr());
    EXPECT_EQ(x::DynamicCast<Square>(asObject), nullptr);
}

TEST(ChildProperty, WrongClassIsRefusedAndLoggedUnlessQuiet)
{
    test::LogCapture capture;
    x::H<Circle> owner(new Circle);
    x::H<Square> square(new Square);
    // The property comes from the class description, so each call names the owner it is meant for.
    x::ChildProperty* inner = Circle::GetStaticClass()->FindChildProperty(u"Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->SetChild(owner.GetPtr(), square.GetPtr(), true), nullptr);
    // Checked between the two attempts, as the second one does log.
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
    // The one child held is visited once and then the end is reached.
    EXPECT_EQ(visited, 1);
    // The position is at the end by now, and the label is still the name of the property.
    EXPECT_EQ(inner->GetChildLabel(owner.GetPtr(), p), u"Inner");
    // The handle child keeps the object alive after removal, so the returned pointer can be
    // compared. It also leaves the shared property empty again.
    EXPECT_EQ(inner->Remove(owner.GetPtr(), child.GetPtr()), child.GetPtr());
}

TEST(ClassMethod, ArgumentsByIndex)
{
    x::ClassMethod* grow = Circle::GetStaticClass()->FindMethod(u"Grow");
    ASSERT_NE(grow, nullptr);
    EXPECT_EQ(grow->GetArgumentCount(), 2);
    EXPECT_EQ(grow->GetArgument(1)->GetName(), u"steps");
    // The valid indices are 0 and 1; one past the end and a negative index both throw.
    EXPECT_THROW(grow->GetArgument(2), std::out_of_range);
    EXPECT_THROW(grow->GetArgument(-1), std::out_of_range);
}

} // namespace

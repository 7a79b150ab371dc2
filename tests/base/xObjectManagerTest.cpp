/*
 * Checks how the object manager ties living objects to the files they came from. The fixture
 * listens to the manager's two events, and each test writes small XML files, loads them through
 * GetObject or LoadObject and compares events, file names and the values read back. The manager is
 * shared by all tests, so the fixture disconnects after each one. Write back happens when an
 * object's last handle goes or when Unregister is called, so the inner scopes and Reset calls are
 * part of what is tested.
 */
#include "base/xClassBuilder.h"
#include "base/xException.h"
#include "base/xObjectManager.h"
#include "base/xObjectXml.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XmlLint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <string>
#include <vector>

namespace {

// A class that copies itself, and one that does not.
class Copyable : public x::ImplementType<Copyable> {
public:
    int32_t value = 0;
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"OmCopyable", &x::NewObject<Copyable>);
        cls.AddPublicProperty(u"Value", &Copyable::value);
    }
    // Builds a fresh object and carries over the value alone, so the original's file mark does not
    // travel with it. That is why GetFileName gives an empty name for the copy.
    x::ManipulatedObject* Clone() const override
    {
        Copyable* copy = new Copyable;
        copy->value = value;
        return copy;
    }
};

// Has no Clone of its own, so a second GetObject for the same path has to go back to the file.
class Single : public x::ImplementType<Single> {
public:
    int32_t value = 0;
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"OmSingle", &x::NewObject<Single>);
        cls.AddPublicProperty(u"Value", &Single::value);
    }
};

// Counts what the manager's events report.
struct Listener : x::BasicObject {
    // The pointers serve as identities to compare. After an unregister event the object may be
    // dying, so they must not be dereferenced.
    void OnRegistered(x::ManipulatedObject* object) { registered.push_back(object); }
    void OnUnregistered(x::ManipulatedObject* object) { unregistered.push_back(object); }
    std::vector<x::ManipulatedObject*> registered, unregistered;
};

class ObjectManagerTest : public ::testing::Test {
protected:
    // Connecting happens before the test body loads anything, so the recorded events start empty
    // for each test.
    void SetUp() override
    {
        manager = x::ObjectManager::Instance();
        ASSERT_NE(manager, nullptr);
        manager->Registered.Connect(&listener, &Listener::OnRegistered);
        manager->Unregistered.Connect(&listener, &Listener::OnUnregistered);
    }
    // The listener is a member that goes away with the fixture while the manager carries on, so
    // the connections are undone here while it still exists.
    void TearDown() override
    {
        manager->Registered.Disconnect(&listener, &Listener::OnRegistered);
        manager->Unregistered.Disconnect(&listener, &Listener::OnUnregistered);
    }

    // Takes a UTF-8 name and returns the full UTF-16 path, the form that GetObject, SetModified
    // and GetFileName work with.
    std::u16string Write(const std::string& name, const std::string& text)
    {
        folder.Write(name, text);
        return folder.Path(pf::Utf8ToUtf16(name));
    }

    test::TempFolder folder;
    test::LogCapture log;
    Listener listener;
    x::ObjectManager* manager = nullptr;
};

TEST_F(ObjectManagerTest, SecondRequestOfACopyableClassIsACopy)
{
    const std::u16string path = Write("copyable.xml", "<OmCopyable Value='4'/>");
    // This handle is held to the end of the test, so the second request finds a living object to
    // copy.
    x::H<x::ManipulatedObject> first = manager->GetObject(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(listener.registered, std::vector<x::ManipulatedObject*>{first.GetPtr()});
    folder.Write("copyable.xml", std::string("<OmCopyable Value='99'/>"));   // not read again

    x::H<x::ManipulatedObject> second = manager->GetObject(path);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // The file now says 99, so a value of 4 can come only from the object in memory.
    EXPECT_EQ(static_cast<Copyable*>(second.GetPtr())->value, 4);
    EXPECT_EQ(listener.registered.size(), 1u);   // the copy is not registered
    EXPECT_EQ(manager->GetFileName(second.GetPtr()), u"");
}

TEST_F(ObjectManagerTest, ClassThatCannotCopyItselfIsReadEachTime)
{
    const std::u16string path = Write("single.xml", "<OmSingle Value='1'/>");
    x::H<x::ManipulatedObject> first = manager->GetObject(path);
    folder.Write("single.xml", std::string("<OmSingle Value='2'/>"));
    x::H<x::ManipulatedObject> second = manager->GetObject(path);
    ASSERT_TRUE(first && second);
    // The value 2 shows that the rewritten file was read. Both objects stay registered under one
    // path, so a file can have several living objects.
    EXPECT_EQ(static_cast<Single*>(second.GetPtr())->value, 2);
    EXPECT_EQ(listener.registered.size(), 2u);
    EXPECT_EQ(manager->GetFileName(first.GetPtr()), path);
    EXPECT_EQ(manager->GetFileName(second.GetPtr()), path);
}

TEST_F(ObjectManagerTest, ModifiedFileIsWrittenBackWhenItsObjectDies)
{
    const std::u16string path = Write("edited.xml", "<OmSingle Value='1'/>");
    {
        x::H<Single> object = x::LoadObject<Single>(path);
        object->value = 5;   // changed, but not marked
    }
    // The value 5 was lost with its object, because nothing had marked the file as modified.
    EXPECT_EQ(x::LoadObject<Single>(path)->value, 1);

    // Kept as a bare address to compare with the event after the object is gone; a handle here
    // would keep it alive and hold up the write back.
    x::ManipulatedObject* dying = nullptr;
    {
        x::H<Single> object = x::LoadObject<Single>(path);
        object->value = 6;
        manager->SetModified(object.GetPtr());
        dying = object.GetPtr();
    }
    // The last entry is checked rather than the count, since the earlier loads in this test have
    // also come and gone.
    EXPECT_EQ(listener.unregistered.back(), dying);
    EXPECT_EQ(test::RunXmlLint("--noout", folder.Native("edited.xml")), 0);
    EXPECT_EQ(x::LoadObject<Single>(path)->value, 6);

    // The flag stays: an object loaded later from the same file is written back too.
    {
        // This block makes no SetModified call, yet 7 reaches the file: the flag belongs to the
        // file's entry and not to one object.
        x::H<Single> object = x::LoadObject<Single>(path);
        object->value = 7;
    }
    EXPECT_EQ(x::LoadObject<Single>(path)->value, 7);
}

TEST_F(ObjectManagerTest, DirectUnregisterWritesBackAndLetsGo)
{
    const std::u16string path = Write("direct.xml", "<OmSingle Value='1'/>");
    x::H<Single> object = x::LoadObject<Single>(path);
    // Marks by path instead of by object. The value is set to 3 afterwards and still gets saved,
    // because it is read when Unregister writes.
    manager->SetModified(path);
    object->value = 3;
    manager->Unregister(object.GetPtr());
    EXPECT_EQ(manager->GetFileName(object.GetPtr()), path);   // the mark still names the file
    // Clearing the mark to 0 cuts the last tie between the object and its file entry.
    object->SetRefMark(0);
    EXPECT_EQ(manager->GetFileName(object.GetPtr()), u"");
    // Counted after the direct Unregister, so a further event from Reset would show as a
    // difference.
    const size_t events = listener.unregistered.size();
    object.Reset();   // no longer watched: nothing more happens
    EXPECT_EQ(listener.unregistered.size(), events);
    EXPECT_EQ(x::LoadObject<Single>(path)->value, 3);
}

TEST_F(ObjectManagerTest, FailedWriteBackIsLoggedNotThrown)
{
    test::TempFolder doomed;
    doomed.MakeFolder("sub");
    const std::u16string path = doomed.Path(u"sub/gone.xml");
    doomed.Write("sub/gone.xml", std::string("<OmSingle Value='1'/>"));
    x::H<Single> object = x::LoadObject<Single>(path);
    manager->SetModified(object.GetPtr());
    // With its folder gone, the file cannot be created again and the write back has to fail.
    std::filesystem::remove_all(doomed.Native("sub"));
    log.Clear();
    // Drops the last handle, so the write back runs inside the release, and an exception there
    // would surface in whatever code let go of the object.
    EXPECT_NO_THROW(object.Reset());
    ASSERT_FALSE(log.Lines().empty());
    // A result of 0 from rfind with start 0 means the line begins with this text; what follows it
    // is left open.
    EXPECT_EQ(log.Lines().back().rfind(u"^1Failed to write back " + path, 0), 0u);
    EXPECT_EQ(listener.unregistered.size(), 1u);
}

TEST_F(ObjectManagerTest, UnknownObjectsAndTheReservedEntry)
{
    x::H<Single> stranger(new Single);
    EXPECT_EQ(manager->GetFileName(stranger.GetPtr()), u"");
    manager->Unregister(stranger.GetPtr());
    manager->Unregister(nullptr);
    EXPECT_TRUE(listener.unregistered.empty());
    // An index of 0 is the reserved entry, which stands for no file.
    EXPECT_EQ(manager->Register(nullptr, u"x.xml"), 0);

    // -1, as SaveToTag leaves an object, names entry 0: no file, never written.
    stranger->SetRefMark(-1);
    EXPECT_EQ(manager->GetFileName(stranger.GetPtr()), u"");
    manager->SetModified(stranger.GetPtr());
    manager->SetModified(u"never-registered.xml");
    EXPECT_TRUE(listener.registered.empty());
}

TEST_F(ObjectManagerTest, AnnounceAllTellsEveryRegisteredObject)
{
    const std::u16string a = Write("a.xml", "<OmSingle/>");
    x::H<x::ManipulatedObject> one = x::LoadObject(a);
    x::H<x::ManipulatedObject> two = x::LoadObject(a);
    const int32_t index = manager->Register(one.GetPtr(), a);   // the same file keeps its index
    // The mark holds the complement of the file's index: index 3 would be stored as -4, which
    // leaves 0 free for an object without a file.
    EXPECT_EQ(~one->GetRefMark(), index);
    listener.registered.clear();
    manager->AnnounceAll();
    // Searched for rather than compared as a whole list, because the shared manager may announce
    // other objects too.
    EXPECT_NE(std::find(listener.registered.begin(), listener.registered.end(), one.GetPtr()),
              listener.registered.end());
    EXPECT_NE(std::find(listener.registered.begin(), listener.registered.end(), two.GetPtr()),
              listener.registered.end());
}

TEST_F(ObjectManagerTest, MissingFileGivesTheLoadersError)
{
    // The two failures differ: a file that cannot be opened throws, while a readable file with an
    // unknown root class gives an empty handle.
    EXPECT_THROW(manager->GetObject(folder.Path(u"missing.xml")), x::Exception);
    EXPECT_FALSE(manager->GetObject(Write("unknown.xml", "<NoSuchClass/>")));
}

} // namespace

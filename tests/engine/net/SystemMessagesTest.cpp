/*
 * Checks the exact bytes the engine's messages write, reads them back through creators found by
 * id, and exercises the registry that holds those creators. Write puts the id first, while Read
 * expects it to have been consumed already, so a reader takes the packed id, creates the message
 * and then calls Read. The registry is shared by the whole process, and the tests here use it
 * without registering the engine messages first.
 */
#include "base/xMemoryStream.h"
#include "engine/net/zoMessageRegistry.h"
#include "engine/net/zoSystemMessages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zo::NetMsg;

std::vector<uint8_t> Bytes(x::mStream& s) { return {s.buffer, s.buffer + s.size}; }

std::vector<uint8_t> Written(Message& m)
{
    x::mStream s;
    m.Write(s);
    return Bytes(s);
}

TEST(SystemMessages, WireBytes)
{
    SetPlayerID big(300), small(7);
    CreatePlayer created(254);
    DestroyPlayer destroyed(65535);
    SessionNameChanged unnamed, named(u"Ab");
    ClientConnectComplete complete;
    ClientConnectError error;
    ServerIsFull full;
    ConnectionLost lost;
    // Small counts take one byte. 300 becomes the marker 255 and then 44, 1 (44 + 256). 65535
    // equals the 16-bit marker, so it needs 255, then 255, 255, then four bytes. A name starts
    // with 0x80 plus its length, followed by two bytes per unit, low byte first.
    const struct {
        Message* message;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {&big, {8, 255, 44, 1}},
        {&small, {8, 7}},
        {&created, {5, 254}},
        {&destroyed, {7, 255, 255, 255, 255, 255, 0, 0}},
        {&unnamed, {9, 0x80}},
        {&named, {9, 0x82, 'A', 0, 'b', 0}},
        {&complete, {2}},
        {&error, {3}},
        {&full, {4}},
        {&lost, {6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message->GetType());
        EXPECT_EQ(Written(*c.message), c.bytes);
    }
}

TEST(SystemMessages, ReadBackBehindTheId)
{
    x::mStream s;
    // 70000 does not fit in 16 bits, so this takes the longest packed form.
    SetPlayerID(70000).Write(s);
    SessionNameChanged(u"session").Write(s);
    // Reading starts where the last write stopped unless the position is rewound.
    s.position = 0;
    x::H<Message> id = MessageRegistry::Instance().Create(s.ReadPackedCount());
    ASSERT_TRUE(id);
    EXPECT_TRUE(id->Read(s));
    EXPECT_EQ(static_cast<SetPlayerID*>(id.Get())->playerId, 70000);
    x::H<Message> name = MessageRegistry::Instance().Create(s.ReadPackedCount());
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->Read(s));
    EXPECT_EQ(static_cast<SessionNameChanged*>(name.Get())->sessionName, u"session");
}

TEST(SystemMessages, ShortDataFailsWithoutAllocating)
{
    // A name that claims more units than the data hold, and a player id with no data.
    const uint8_t claim[] = {0xFF, 0xFE, 0xFF, 'a', 0};
    x::mStream s(claim, sizeof claim, false);
    SessionNameChanged name;
    EXPECT_FALSE(name.Read(s));
    EXPECT_TRUE(name.sessionName.empty());

    x::mStream empty(nullptr, 0, false);
    SetPlayerID player;
    EXPECT_FALSE(player.Read(empty));
    // The failed read leaves the default value in place.
    EXPECT_EQ(player.playerId, 0);
}

TEST(MessageRegistry, EngineCreatorsBeforeMain)
{
    MessageRegistry& r = MessageRegistry::Instance();
    const struct {
        uint32_t id;
        // Ids 3 and 4 belong to real messages, ClientConnectError and ServerIsFull, yet have no
        // creator.
        bool made;
    } cases[] = {{1, false}, {2, true}, {3, false}, {4, false}, {5, true}, {6, true},
                 {7, true},  {8, true}, {9, true},  {10, false}, {300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        x::H<Message> m = r.Create(c.id);
        EXPECT_EQ(bool(m), c.made);
        if (m) {
            EXPECT_EQ(m->GetType(), c.id);
            // The handle must be the sole owner of a freshly created message.
            EXPECT_EQ(m->GetRefCount(), 1);
        }
    }
    EXPECT_NE(dynamic_cast<ClientConnectComplete*>(r.Create(2).Get()), nullptr);
}

Message* MakeLost() { return new ConnectionLost; }
Message* MakeComplete() { return new ClientConnectComplete; }

TEST(MessageRegistry, LastRegistrationWinsAndEmptyCreatorMakesNothing)
{
    MessageRegistry& r = MessageRegistry::Instance();
    r.SetCreator(1000, &MakeLost);
    r.SetCreator(1000, &MakeComplete);
    // Type 2 under key 1000 shows that the registry does not compare a message's own type with the
    // id it was registered under.
    EXPECT_EQ(r.Create(1000)->GetType(), 2u);
    // Setting a null creator also removes the test's entry from the shared registry.
    r.SetCreator(1000, nullptr);
    EXPECT_FALSE(r.Create(1000));
    EXPECT_FALSE(r.HasCreator(1000));

    // No handler is ever stored, so a dispatch does nothing.
    x::H<Message> m(new ConnectionLost);
    r.Dispatch(6, m.Get());
    r.Dispatch(1000, nullptr);
    EXPECT_EQ(m->GetRefCount(), 1);
}

} // namespace

/*
 * Checks what the DirectPlay client, its addresses and its wire format do with no host running.
 * One test covers an address and its copy, one walks a client through calls made too early or for
 * other providers, and one encodes a description and decodes it whole and cut short. The client
 * test depends on its order: the same calls give different errors before and after Initialize.
 */
#include "platform/dplay/pfDirectPlay.h"
#include "platform/dplay/pfDirectPlayWire.h"

#include <gtest/gtest.h>

namespace {

using namespace pf::dplay;

HRESULT Ignore(void*, uint32_t, void*) { return kOk; }

TEST(pfDirectPlay, AddressesKeepProviderAndComponentsAndDuplicateDeeply)
{
    Address address;
    Guid provider;
    EXPECT_EQ(address.GetSP(provider), kErrDoesNotExist);
    EXPECT_EQ(address.SetSP(kProviderTcpIp), kOk);
    EXPECT_EQ(address.AddComponent(u"hostname", std::u16string(u"127.0.0.1")), kOk);
    EXPECT_EQ(address.AddComponent(u"port", 2302u), kOk);
    EXPECT_EQ(address.AddComponent(u"", 1u), kErrInvalidParam);
    const std::shared_ptr<Address> copy = address.Duplicate();
    // Changing the original after the copy was taken shows the two share no components: the copy
    // must still say 2302.
    address.AddComponent(u"port", 1u);
    ASSERT_EQ(copy->GetSP(provider), kOk);
    EXPECT_EQ(provider, kProviderTcpIp);
    EXPECT_EQ(std::get<uint32_t>(*copy->FindComponent(u"port")), 2302u);
    EXPECT_EQ(copy->FindComponent(u"phonenumber"), nullptr);
}

TEST(pfDirectPlay, CallsOutOfTurnOrOnMissingProvidersFailWithTheirResults)
{
    Client client;
    ApplicationDesc desc;
    Address tcp, modem;
    tcp.SetSP(kProviderTcpIp);
    modem.SetSP(kProviderModem);
    Handle handle = 0;
    // The address is a good TCP/IP one, so only the missing Initialize can be the cause of the
    // failure.
    EXPECT_EQ(client.EnumHosts(desc, &tcp, &tcp, kInfinite, 0, kInfinite, &handle, 0), kErrNotInitialized);
    EXPECT_EQ(client.Close(0), kErrNotInitialized);
    ASSERT_EQ(client.Initialize(nullptr, &Ignore, 0), kOk);
    for (const Guid* other : {&kProviderModem, &kProviderIpx, &kProviderSerial}) {
        Address address;
        address.SetSP(*other);
        EXPECT_EQ(client.EnumHosts(desc, &address, &address, kInfinite, 0, kInfinite, &handle, 0), kErrUnsupported);
        EXPECT_EQ(client.Connect(desc, &address, &address, &handle, 0), kErrUnsupported);
        ProviderCaps caps;
        EXPECT_EQ(client.GetSPCaps(*other, &caps, 0), kErrUnsupported);
    }
    ProviderCaps caps;
    ASSERT_EQ(client.GetSPCaps(kProviderTcpIp, &caps, 0), kOk);
    EXPECT_EQ(caps.defaultEnumRetryInterval, GetTcpSettings().enumRetryIntervalMs);
    const uint8_t byte = 1;
    // From here the client is initialized but has no session, which has an error of its own,
    // distinct from kErrNotInitialized.
    EXPECT_EQ(client.Send(&byte, 1, 0, &handle, kSendGuaranteed), kErrNoConnection);
    ConnectionInfo info;
    EXPECT_EQ(client.GetConnectionInfo(&info, 0), kErrNoConnection);
    uint32_t size = 0;
    EXPECT_EQ(client.GetApplicationDesc(nullptr, &size, 0), kErrNoConnection);
    // Close needs only Initialize, not a connection: the same call failed above and succeeds now.
    EXPECT_EQ(client.Close(0), kOk);
}

TEST(pfDirectPlayWire, DescriptionsRoundTripAndTruncatedOnesAreRefused)
{
    ApplicationDesc desc;
    desc.instance.bytes[3] = 7;
    desc.sessionName = u"Table";
    desc.maxPlayers = 2;
    desc.applicationReservedData = {1, 2, 3};
    const wire::Bytes bytes = wire::EncodeDescription(desc);
    ApplicationDesc back;
    // The decoder reads from this offset and moves it on, so ending at the size means that no byte
    // was left over.
    size_t at = 0;
    ASSERT_TRUE(wire::DecodeDescription(bytes, at, back));
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(back.instance, desc.instance);
    EXPECT_EQ(back.sessionName, u"Table");
    EXPECT_EQ(back.applicationReservedData, desc.applicationReservedData);
    // Tries each proper prefix, from no bytes to all but the last. The full length is left out
    // because it decodes. Offset and target are new each time, so no cut sees what an earlier one
    // left.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        size_t from = 0;
        ApplicationDesc partial;
        EXPECT_FALSE(wire::DecodeDescription(wire::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)),
                                             from, partial))
            << cut;
    }
}

} // namespace

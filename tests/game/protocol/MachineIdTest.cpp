#include "game/protocol/machine_id.h"
#include "platform/os/pfDiskInfo.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace snMsg;

TEST(MachineId, FoldOfSerialAndModel)
{
    const struct {
        std::string serial, model;
        uint32_t id;
    } cases[] = {
        {"123", "", 600000123},
        {"123", "IC35L IBM-DTLA", 300000123},
        {"1-2-3", "", 600000123},
        {"A", "", 600000010},
        {"0A", "", 600000010},
        {"a", "", 600000010},
        {" 12", "", 600000012},
        {"a1", "", 600000101},
        {"WD-WMA123", "WDC WD800", 500010123},   // five characters skipped, A123 folds to 10123
        {"WD-W", "", 600000000},
        {"WD-", "", 600000333},                   // no "WD-W": W is 32, D is 13
        {"1234", "Maxtor 6Y080", 400001234},
        {"1234", "MAXTOR", 400001234},
        {"1234", "maxtor", 600001234},             // case-sensitive
        {"1234", "IBM-WDC ", 300001234},           // the first word found wins
        {"1234", "WDC", 600001234},                // "WDC" needs its space
        {"", "IBM-", 300000000},
        {"\x80" "123", "", 600000000},             // a first byte of 0x80 or above folds to 0
        {"123456789", "", 623456789},              // the remainder modulo 100000000
        {"Z", "", 600000035},
        {"!@#", "", 600000000},                    // other characters are zero digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial + " / " + c.model);
        EXPECT_EQ(MachineIdFromDisk(c.serial, c.model), c.id);
    }
}

TEST(MachineId, FoldWrapsAndGoesNegative)
{
    // Twenty nines overflow 2^64; the fold wraps, as a signed number it may be negative.
    const std::string nines(20, '9');
    uint64_t v = 0;
    for (int i = 0; i < 20; ++i)
        v = v * 10 + 9;
    EXPECT_EQ(FoldSerial(nines), v);
    const int64_t r = static_cast<int64_t>(v) % 100000000;
    EXPECT_EQ(MachineIdSum(nines, ""), r + 600000000);

    // A fold of exactly 2^64 - 1 is -1: the identifier is 599999999.
    // 18446744073709551615 folds to itself digit by digit.
    EXPECT_EQ(FoldSerial("18446744073709551615"), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(MachineIdFromDisk("18446744073709551615", ""), 599999999u);
    EXPECT_EQ(MachineIdFromDisk("18446744073709551615", "IBM-"), 299999999u);
}

TEST(MachineId, UsableSerialsAndText)
{
    EXPECT_TRUE(IsUsableSerial("A"));
    EXPECT_TRUE(IsUsableSerial("9   "));
    EXPECT_FALSE(IsUsableSerial(""));
    EXPECT_FALSE(IsUsableSerial("   "));
    EXPECT_FALSE(IsUsableSerial("-1"));
    EXPECT_TRUE(IsUsableSerial("                   X"));   // right-justified, 20th character
    EXPECT_FALSE(IsUsableSerial("                  X"));
    EXPECT_EQ(MachineIdText(600000123), u"600000123");
    EXPECT_EQ(MachineIdText(200000001), u"200000001");
}

// A block folder laid out as sysfs lays out disks.
struct FakeDisks {
    test::TempFolder root;

    void Disk(const std::string& name, const std::string& serial, const std::string& model, bool removable = false,
              const std::string& serialFile = "device/serial")
    {
        root.MakeFolder(name);
        root.MakeFolder(name + "/device");
        if (!serial.empty())
            root.Write(name + "/" + serialFile, serial);
        if (!model.empty())
            root.Write(name + "/device/model", model);
        root.Write(name + "/removable", removable ? "1\n" : "0\n");
        root.Write(name + "/size", "1000\n");
    }
    void Virtual(const std::string& name)
    {
        root.MakeFolder(name);
        root.Write(name + "/removable", "0\n");
    }
    std::string Block() const { return root.Native(); }
};

std::vector<std::u16string> gDiagnostics;
void Collect(const std::u16string& line) { gDiagnostics.push_back(line); }

TEST(MachineId, FirstFixedDiskWithAUsableSerial)
{
    FakeDisks disks;
    disks.Virtual("loop0");
    disks.Disk("sda", "", "NO SERIAL");                       // no serial: skipped
    disks.Disk("sdb", "12345\n", "USB STICK", true);         // removable: skipped
    disks.Disk("sdc", "---\n", "DASHES");                     // not usable: skipped
    disks.Disk("sdd", "WD-WMA123    \n", "WDC WD800JB-00JJC0                      \n");
    disks.Disk("sde", "999\n", "IBM-LATER");

    const std::vector<pf::DiskInfo> listed = pf::ListDisks(disks.Block());
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed[0].name, "sda");
    EXPECT_EQ(listed[3].serial, "WD-WMA123");
    EXPECT_EQ(listed[3].model, "WDC WD800JB-00JJC0");
    EXPECT_TRUE(listed[1].removable);
    EXPECT_EQ(listed[4].sizeBytes, 512000u);

    gDiagnostics.clear();
    MachineIdDiagnostics = &Collect;
    EXPECT_EQ(ComputeMachineId(disks.Block(), disks.root.Native("none")), 500010123u);
    MachineIdDiagnostics = nullptr;
    ASSERT_FALSE(gDiagnostics.empty());
    EXPECT_EQ(gDiagnostics.back(), u"\nComputer ID_______________________: 500010123\n");
}

TEST(MachineId, SerialFromTheDiskOrTheUnitSerialPage)
{
    FakeDisks disks;
    disks.Disk("vda", "42\n", "", false, "serial");   // virtio keeps it beside the device
    EXPECT_EQ(ComputeMachineId(disks.Block(), ""), 600000042u);

    FakeDisks paged;
    paged.Disk("sda", "", "Maxtor 6Y080");
    // A right-justified serial counts by its twentieth character; its blanks fold as zeros.
    paged.root.Write("sda/device/vpd_pg80", std::string("\x00\x80\x00\x14", 4) + "              123456");
    EXPECT_EQ(ComputeMachineId(paged.Block(), ""), 400123456u);
}

TEST(MachineId, NoDiskFallsBackToTheMachineIdFile)
{
    FakeDisks disks;
    disks.Virtual("loop0");
    disks.Disk("sda", "  \n", "IBM-NOSERIAL");
    disks.root.Write("machine-id", "12ab\n");
    // 1, 2, a = 10, b = 11: ((1 * 10 + 2) * 10 + 10) * 10 + 11; the model is not the disk's.
    EXPECT_EQ(ComputeMachineId(disks.Block(), disks.root.Native("machine-id")), 600001311u);
    // Neither: the offset alone.
    EXPECT_EQ(ComputeMachineId(disks.root.Native("missing"), disks.root.Native("missing")), 600000000u);
}

TEST(MachineId, ThisMachineGivesANineDigitNumber)
{
    const uint32_t id = ComputeMachineId();
    EXPECT_GE(id, 200000001u);
    EXPECT_LE(id, 699999999u);
    EXPECT_EQ(MachineIdText(id).size(), 9u);
}

} // namespace

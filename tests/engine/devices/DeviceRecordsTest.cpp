/*
 * Checks the plain records of the device layer: format descriptions, display modes, device and
 * adapter lists, name tables, log dumps and the reflected light properties. Most tests need no
 * device and build their records by hand, then compare the values or texts with tables of expected
 * ones. The dumps go to the current program, so that test puts a logging program in place first.
 * The cases at the edges of the tables fix what a caller gets for an unknown code, name or index.
 */
#include "base/xException.h"
#include "engine/devices/zoDeviceInfo.h"
#include "engine/devices/zoFormatInfo.h"
#include "engine/devices/zoLightInfo.h"
#include "tests/engine/devices/DeviceFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace pf;
using test::Narrow;

TEST(FormatInfo, RowsOfTheTable)
{
    struct Case {
        // The code goes into the constructor. The name is compared too, and "UNKNOWN" marks the
        // row whose code must not be kept.
        uint32_t code;
        const char* name;
        // The colour bits leave alpha out: A1R5G5B5 has 16 bits, of which 5 + 5 + 5 = 15 are
        // colour. The floating-point rows and G16R16 report 0 here although they have channels.
        int bits, colour, depth, stencil;
        // 64 bits wide, because the alpha of A16B16G16R16 fills bits 48 to 63. The 128-bit format
        // does not fit even so, and its masks are 0.
        uint64_t red, green, blue, alpha;
        // Also set for YUY2, which is packed YUV and not block compressed.
        bool compressed;
    } cases[] = {
        {D3DFMT_R8G8B8, "R8G8B8", 32, 24, 0, 0, 0xFF0000, 0xFF00, 0xFF, 0, false},
        {D3DFMT_A8R8G8B8, "A8R8G8B8", 32, 24, 0, 0, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, false},
        {D3DFMT_R5G6B5, "R5G6B5", 16, 16, 0, 0, 0xF800, 0x7E0, 0x1F, 0, false},
        {D3DFMT_A1R5G5B5, "A1R5G5B5", 16, 15, 0, 0, 0x7C00, 0x3E0, 0x1F, 0x8000, false},
        {D3DFMT_X4R4G4B4, "X4R4G4B4", 16, 12, 0, 0, 0xF00, 0xF0, 0xF, 0xF000, false},
        {D3DFMT_A8B8G8R8, "A8B8G8R8", 32, 24, 0, 0, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, false},
        {D3DFMT_A2B10G10R10, "A2B10G10R10", 32, 30, 0, 0, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, false},
        {D3DFMT_G16R16, "G16R16", 32, 0, 0, 0, 0xFFFF, 0xFFFF0000, 0, 0, false},
        {D3DFMT_A16B16G16R16, "A16B16G16R16", 64, 48, 0, 0, 0x0000FFFF00000000, 0xFFFF0000, 0xFFFF,
         0xFFFF000000000000, false},
        {D3DFMT_A16B16G16R16F, "A16B16G16R16F", 64, 0, 0, 0, 0x0000FFFF00000000, 0xFFFF0000, 0xFFFF,
         0xFFFF000000000000, false},
        {D3DFMT_A32B32G32R32F, "A32B32G32R32F", 128, 0, 0, 0, 0, 0, 0, 0, false},
        {D3DFMT_A8, "A8", 8, 0, 0, 0, 0, 0, 0, 0xFF, false},
        {D3DFMT_A8L8, "A8L8", 16, 0, 0, 0, 0, 0, 0, 0xFF00, false},
        {D3DFMT_D24S8, "D24S8", 32, 0, 24, 8, 0, 0, 0, 0, false},
        {D3DFMT_D15S1, "D15S1", 16, 0, 15, 1, 0, 0, 0, 0, false},
        {D3DFMT_D16, "D16", 16, 0, 16, 0, 0, 0, 0, 0, false},
        {D3DFMT_DXT1, "DXT1", 16, 15, 0, 0, 0, 0, 0, 0, true},
        {D3DFMT_DXT5, "DXT5", 32, 24, 0, 0, 0, 0, 0, 0, true},
        {D3DFMT_YUY2, "YUY2", 0, 0, 0, 0, 0, 0, 0, 0, true},
        {D3DFMT_G8R8_G8B8, "G8R8_G8B8", 16, 0, 0, 0, 0, 0, 0, 0, false},
        {37, "UNKNOWN", 0, 0, 0, 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zo::FormatInfo info(c.code);
        EXPECT_EQ(Narrow(info.name), c.name);
        // A code outside the table is not kept: 37 goes in and 0 comes out.
        EXPECT_EQ(info.format, std::string(c.name) == "UNKNOWN" ? 0 : int32_t(c.code));
        EXPECT_EQ(info.bitsPerPixel, c.bits);
        EXPECT_EQ(info.colourBits, c.colour);
        EXPECT_EQ(info.depthBits, c.depth);
        EXPECT_EQ(info.stencilBits, c.stencil);
        EXPECT_EQ(info.redMask, c.red);
        EXPECT_EQ(info.greenMask, c.green);
        EXPECT_EQ(info.blueMask, c.blue);
        EXPECT_EQ(info.alphaMask, c.alpha);
        EXPECT_EQ(info.compressedOrYuv, c.compressed);
    }
    EXPECT_EQ(zo::FormatInfo(D3DFMT_DXT3).alphaBits, 4);   // the bits, even with masks of 0
}

// Case counts, the D3DFMT_ prefix is not accepted, and whatever is not found gives 0, which is
// also the value of D3DFMT_UNKNOWN. A caller therefore cannot tell a misspelt name from "UNKNOWN".
TEST(FormatInfo, ParseFormatTakesExactNamesOnly)
{
    struct Case {
        const char16_t* name;
        uint32_t format;
    } cases[] = {
        {u"A8R8G8B8", D3DFMT_A8R8G8B8}, {u"R32F", D3DFMT_R32F},      {u"DXT5", D3DFMT_DXT5},
        {u"D24S8", D3DFMT_D24S8},       {u"CxV8U8", D3DFMT_CxV8U8},  {u"Q16W16V16U16", D3DFMT_Q16W16V16U16},
        {u"R8G8_B8G8", D3DFMT_R8G8_B8G8}, {u"MULTI2_ARGB8", D3DFMT_MULTI2_ARGB8},
        {u"a8r8g8b8", 0},               {u"UNKNOWN", 0},             {u"D3DFMT_A8R8G8B8", 0}, {u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        EXPECT_EQ(uint32_t(zo::ParseFormat(c.name)), c.format);
    }
}

// Makes the last rate in the list the current one. The list must not be empty, since back() needs
// an element.
zo::DisplayMode Mode(int w, int h, D3DFORMAT format, std::vector<int32_t> rates)
{
    zo::DisplayMode mode;
    mode.width = w;
    mode.height = h;
    mode.format = format;
    // Read before the list is moved away on the next line.
    mode.refreshRate = rates.back();
    mode.refreshRates = std::move(rates);
    return mode;
}

TEST(DisplayMode, TextAndScore)
{
    const zo::DisplayMode mode = Mode(800, 600, D3DFMT_X8R8G8B8, {60, 85});
    // The third number is the format's colour bits, 24 for X8R8G8B8 and not its 32 bits per pixel.
    // The fourth is the current rate, here the last in the list.
    EXPECT_EQ(Narrow(mode.ToText()), "800 x 600 x 24 x 85");
    // Size, bits and rate all fit, and 60 counts although the current rate is 85. Below, the size
    // alone gives 4 while bits and rate without the size give 11, so those two outweigh the size.
    EXPECT_EQ(mode.MatchScore(800, 600, 24, 60), 13);
    EXPECT_EQ(mode.MatchScore(800, 600, 16, 70), 4);
    EXPECT_EQ(Mode(640, 480, D3DFMT_R5G6B5, {60}).MatchScore(1, 1, 16, 60), 11);
}

TEST(DeviceInfo, SelectModeFallsBackStepByStep)
{
    // Asked: a size no mode has and 7 colour bits, at 75 Hz.
    const char16_t* asked = u"123 x 45 x 7 x 75";
    // With no mode fitting the request, the choice falls back in this order: a 640 by 480 mode
    // that has the rate, the first 640 by 480 mode, the first mode of whatever size with the rate,
    // and then none.
    struct Case {
        const char* what;
        std::vector<zo::DisplayMode> modes;
        bool selected;
        // In the first case mode 0 has the rate and mode 1 the size, but mode 2 has both and wins
        // although it stands last. When nothing fits the index is 0, a valid index too, so only
        // the return value tells.
        int32_t index;
    } cases[] = {
        {"640 by 480 with the rate",
         {Mode(800, 600, D3DFMT_X8R8G8B8, {75}), Mode(640, 480, D3DFMT_X8R8G8B8, {60}),
          Mode(640, 480, D3DFMT_R5G6B5, {60, 75})},
         true, 2},
        {"first 640 by 480",
         {Mode(800, 600, D3DFMT_X8R8G8B8, {75}), Mode(640, 480, D3DFMT_X8R8G8B8, {60}),
          Mode(640, 480, D3DFMT_R5G6B5, {60})},
         true, 1},
        {"first with the rate", {Mode(800, 600, D3DFMT_X8R8G8B8, {60}), Mode(1024, 768, D3DFMT_X8R8G8B8, {75})}, true, 1},
        {"nothing", {Mode(800, 600, D3DFMT_X8R8G8B8, {60})}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zo::DeviceInfo device;
        device.modes = c.modes;
        EXPECT_EQ(device.SelectMode(asked), c.selected);
        EXPECT_EQ(device.currentMode, c.index);
    }

    // A request that fits a mode exactly takes it without a fallback.
    zo::DeviceInfo device;
    device.modes = {Mode(640, 480, D3DFMT_X8R8G8B8, {60}), Mode(800, 600, D3DFMT_X8R8G8B8, {60, 75, 85})};
    ASSERT_TRUE(device.SelectMode(u"800 x 600 x 24 x 75"));
    EXPECT_EQ(device.currentMode, 1);
    // Selecting also stores the rate asked for in the mode: Mode() had left the last one, 85, as
    // current.
    EXPECT_EQ(device.GetCurrentMode().refreshRate, 75);
    EXPECT_EQ(Narrow(device.GetCurrentMode().ToText()), "800 x 600 x 24 x 75");
}

TEST(DeviceInfo, GettersRaiseOutsideTheirLists)
{
    zo::DeviceInfo device;
    device.modes = {Mode(640, 480, D3DFMT_X8R8G8B8, {60})};
    device.currentMode = 0;
    try {
        device.GetMode(1);
        // FAIL records the failure and returns from the test; it throws nothing, so the catch
        // below cannot swallow it.
        FAIL() << "no exception";
    } catch (const x::Exception& e) {
        EXPECT_EQ(Narrow(e.GetText()), "DeviceInfo::GetMode() - invalid");
    }
    // The lower bound is checked as well, so a negative index raises and never reaches the list.
    EXPECT_THROW(device.GetMode(-1), x::Exception);
    // One past the end, since the list holds a single mode. The field is public and takes the
    // value unchecked; the getter does the checking.
    device.currentMode = 1;
    try {
        device.GetCurrentMode();
        FAIL() << "no exception";
    } catch (const x::Exception& e) {
        EXPECT_EQ(Narrow(e.GetText()), "DeviceInfo::GetCurrentMode() - invalid mode");
    }
    zo::AdapterInfo adapter;
    try {
        adapter.GetCurrentDevice();
        FAIL() << "no exception";
    } catch (const x::Exception& e) {
        EXPECT_EQ(Narrow(e.GetText()), "AdapterInfo::GetCurrentDevice() - invalid device");
    }
    // Unlike GetCurrentDevice, this getter answers null for an index outside the list and does not
    // raise.
    EXPECT_EQ(adapter.GetDevice(0), nullptr);
    adapter.devices.push_back(new zo::DeviceInfo);
    // An index outside the list is ignored: with one device, 3 leaves the selection at 0.
    adapter.SetCurrentDevice(3);
    EXPECT_EQ(adapter.currentDevice, 0);
}

TEST(DeviceInfo, NameTables)
{
    // The 7 is no device type of Direct3D and stands for a value outside the table.
    const std::pair<D3DDEVTYPE, const char*> types[] = {
        {D3DDEVTYPE_HAL, "HAL"}, {D3DDEVTYPE_REF, "REF"}, {D3DDEVTYPE_SW, "SW"}, {D3DDEVTYPE(7), "Unknown"}};
    for (const auto& [type, name] : types) {
        zo::DeviceInfo device;
        device.type = type;
        EXPECT_EQ(Narrow(device.GetTypeName()), name);
    }
    // The value is the sample count from 2 to 16. The values 0 and 1 have names of their own, and
    // 17 lies just past the end.
    const std::pair<uint32_t, const char*> samples[] = {
        {0, "none"}, {1, "unknown"}, {2, "2 samples"}, {16, "16 samples"}, {17, "unknown"}};
    for (const auto& [type, name] : samples)
        EXPECT_EQ(Narrow(zo::MultisampleName(type)), name);
    // Values 0 and 8 lie just outside the named types 1 to 7. The resource statistics use their
    // block index as this type, so block 0 prints as "Unknown".
    const std::pair<uint32_t, const char*> resources[] = {
        {0, "Unknown"}, {1, "Surface"}, {3, "Texture"}, {5, "Cube texture"}, {7, "Index buffer"}, {8, "Unknown"}};
    for (const auto& [type, name] : resources)
        EXPECT_EQ(Narrow(zo::ResourceTypeName(type)), name);
}

TEST(DeviceInfo, AdapterAndPresentParameterDumps)
{
    // Takes the place of the running program, so the dumps below land in its list of lines.
    test::ScopedProgram<test::LoggingProgram> program;
    zo::AdapterInfo adapter;
    std::snprintf(adapter.identifier.Driver, sizeof adapter.identifier.Driver, "drv");
    std::snprintf(adapter.identifier.Description, sizeof adapter.identifier.Description, "Card");
    // Four 16-bit parts from the top down: 0x0006, 0x000E, 0x000A and 0x1234 print as
    // 6.14.10.4660.
    adapter.identifier.DriverVersion = int64_t(0x0006000E000A1234);
    adapter.identifier.VendorId = 0x10DE;
    // The last eight bytes print as two and then six, which gives 0102-030405060708.
    adapter.identifier.DeviceIdentifier = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    adapter.identifier.WHQLLevel = 1;
    zo::LogAdapterInfo(adapter);
    // The device, subsystem and revision fields were never filled in, and such a field prints as
    // "Unknown". Comparing the whole list fixes the order, the padding and the number of lines.
    const std::vector<std::u16string> expected = {
        u"Adapter info:\n",
        u"        Driver:            drv\n",
        u"        Description:       Card\n",
        u"        Driver Version:    6.14.10.4660\n",
        u"        Vendor Id:         0x10DE\n",
        u"        Device Id:         Unknown\n",
        u"        Sub system Id:     Unknown\n",
        u"        Chipset revision:  Unknown\n",
        u"        GUID:              12345678-9ABC-DEF0-0102-030405060708\n",
        u"        WHQL level:        1\n",
    };
    EXPECT_EQ(program->lines, expected);

    program->lines.clear();
    // Zeroed first, so the multisample type that is not set below stays 0 and prints as "none".
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = 1;
    p.BackBufferCount = 2;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.BackBufferWidth = 960;
    p.BackBufferHeight = 720;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    zo::LogPresentParameters(p);
    const std::vector<std::u16string> parameters = {
        u"Present params:\n",
        u"        Windowed:              true\n",
        u"        Back buffer count:     2\n",
        u"        Multisample type:      none\n",
        u"        Depth/stencil format:  D24S8\n",
        u"        Back buffer width:     960\n",
        u"        Back buffer height:    720\n",
        u"        Back buffer format:    X8R8G8B8\n",
    };
    EXPECT_EQ(program->lines, parameters);
}

TEST(LightInfo, ReflectedPropertiesInOrder)
{
    // The class factory makes one by its name, before anything asked for the class.
    x::H<x::ManipulatedObject> made = x::ClassRegistry::Instance().CreateObject(u"LightInfo");
    // Creation by name has to work without an earlier GetStaticClass call, so this must stay the
    // first use of the class in the test.
    ASSERT_NE(made.GetPtr(), nullptr);
    EXPECT_NE(dynamic_cast<zo::LightInfo*>(made.GetPtr()), nullptr);

    x::StdClass* cls = zo::LightInfo::GetStaticClass();
    ASSERT_NE(cls, nullptr);
    const char* names[] = {"type",         "diffuse",      "specular",     "ambient", "position", "direction", "range",
                           "falloff",      "attenuation0", "attenuation1", "attenuation2", "theta", "phi"};
    // Has to match before the loop, which uses the property index to read names.
    ASSERT_EQ(cls->GetPropertyCount(), int32_t(std::size(names)));
    for (int32_t i = 0; i < cls->GetPropertyCount(); ++i)
        EXPECT_EQ(Narrow(cls->GetProperty(i)->GetName()), names[i]);

    zo::LightInfo light;
    cls->FindProperty(u"range")->SetText(&light, u"12.5");
    zo::LightInfo lit;
    lit.light.Diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    // Carries the colour from one object to the other as text, which shows that SetText can read
    // what GetText writes.
    cls->FindProperty(u"diffuse")->SetText(&light, cls->FindProperty(u"diffuse")->GetText(&lit));
    cls->FindProperty(u"type")->SetText(&light, u"3");
    // 12.5 and 0.25 are exact in binary, so plain equality is enough after the trip through text.
    EXPECT_EQ(light.light.Range, 12.5f);
    EXPECT_EQ(light.light.Diffuse.g, 0.25f);
    EXPECT_EQ(light.light.Type, 3);
}

} // namespace

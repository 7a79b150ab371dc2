/*
 * Describes adapters, devices and display modes, chooses the mode that best fits a text request,
 * and writes adapter and presentation details to the program's log. SelectMode parses the text,
 * scores each mode with MatchScore and stores the winner's index, which GetCurrentMode then reads.
 * Indices are checked at each access, but the answer to a bad one differs: some calls throw, one
 * returns null and one falls back to 0.
 */
#include "engine/devices/zoDeviceInfo.h"

#include "base/xException.h"
#include "base/xFormat.h"
#include "base/xStr.h"
#include "engine/devices/zoFormatInfo.h"
#include "engine/frame/zoProgram.h"

#include <algorithm>
#include <cwctype>

namespace zo {

std::u16string DisplayMode::ToText() const
{
    // The third number is the format's colour depth and not its code, so the text has the same
    // order of fields that SelectMode reads.
    return x::FormatString(u"%d x %d x %d x %d", width, height, FormatInfo(format).colourBits, refreshRate);
}

// The weights 8, 4, 2 and 1 make each match outweigh all lesser ones together. Asked for 1024 x
// 768 x 32 x 60, a 32-bit 640 x 480 mode without 60 Hz scores 10, while a 16-bit 1024 x 768 mode
// with 60 Hz scores 5, so colour depth wins over size.
int32_t DisplayMode::MatchScore(int32_t askedWidth, int32_t askedHeight, int32_t bits, int32_t refresh) const
{
    int32_t score = 0;
    if (bits == FormatInfo(format).colourBits)
        score += 8;
    if (askedWidth == width && askedHeight == height)
        score += 4;
    // Given whatever size was asked for, so that among modes of equal depth 640 x 480 is preferred
    // when none has the asked size.
    if (width == 640 && height == 480)
        score += 2;
    if (std::find(refreshRates.begin(), refreshRates.end(), refresh) != refreshRates.end())
        score += 1;
    return score;
}

DisplayMode DeviceInfo::GetCurrentMode() const
{
    // The sign is tested first because a negative index cast to size_t would become a huge number.
    if (currentMode < 0 || size_t(currentMode) >= modes.size())
        throw x::Exception(u"DeviceInfo::GetCurrentMode() - invalid mode");
    return modes[size_t(currentMode)];
}

DisplayMode DeviceInfo::GetMode(int32_t index) const
{
    // The unsigned cast covers both ends in one test: -1 becomes 4294967295, which is beyond the
    // list.
    if (uint32_t(index) >= modes.size())
        throw x::Exception(u"DeviceInfo::GetMode() - invalid");
    return modes[size_t(index)];
}

std::u16string DeviceInfo::GetTypeName() const
{
    switch (type) {
    case pf::D3DDEVTYPE_HAL: return u"HAL";
    case pf::D3DDEVTYPE_REF: return u"REF";
    case pf::D3DDEVTYPE_SW: return u"SW";
    }
    return u"Unknown";
}

namespace {

// Four integers separated by the letter x and blanks; missing ones read as 0.
void ReadModeText(const std::u16string& text, int32_t (&values)[4])
{
    size_t at = 0;
    for (int32_t& value : values) {
        value = 0;
        // Any run of blanks and x's separates two numbers, so "800x600" and "800 x 600" read
        // alike. Any other character is never stepped over: "800*600" gives 800, 0, 0, 0.
        while (at < text.size() && (text[at] == u' ' || text[at] == u'\t' || text[at] == u'x' || text[at] == u'X'))
            ++at;
        bool negative = false;
        if (at < text.size() && text[at] == u'-') {
            negative = true;
            ++at;
        }
        int64_t number = 0;
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
            // Capped at each digit, so a long run of digits ends at INT32_MAX and the 64-bit
            // product cannot overflow.
            number = std::min<int64_t>(number * 10 + (text[at] - u'0'), INT32_MAX);
            ++at;
        }
        value = int32_t(negative ? -number : number);
    }
}

} // namespace

bool DeviceInfo::SelectMode(const std::u16string& text)
{
    int32_t asked[4];
    ReadModeText(text, asked);
    // Starting from 0 with a strict comparison means that a mode matching nothing is never chosen
    // and that the first of equal scores wins.
    int32_t best = -1, bestScore = 0;
    for (size_t i = 0; i < modes.size(); ++i) {
        const int32_t score = modes[i].MatchScore(asked[0], asked[1], asked[2], asked[3]);
        if (score > bestScore) {
            bestScore = score;
            best = int32_t(i);
        }
    }
    // On failure the current mode stays as it was.
    if (best < 0)
        return false;
    currentMode = best;
    // A reference, so the asked refresh rate is stored in the list itself and later calls of
    // GetCurrentMode return it. A rate the mode doesn't offer leaves its refreshRate unchanged.
    DisplayMode& mode = modes[size_t(best)];
    if (std::find(mode.refreshRates.begin(), mode.refreshRates.end(), asked[3]) != mode.refreshRates.end())
        mode.refreshRate = asked[3];
    return true;
}

DeviceInfo* AdapterInfo::GetCurrentDevice() const
{
    if (currentDevice < 0 || size_t(currentDevice) >= devices.size())
        throw x::Exception(u"AdapterInfo::GetCurrentDevice() - invalid device");
    // The pointer carries no reference of its own; the devices list keeps the object alive.
    return devices[size_t(currentDevice)].GetPtr();
}

DeviceInfo* AdapterInfo::GetDevice(int32_t index) const
{
    // A bad index gives null here instead of an exception, so callers must test the result.
    return index >= 0 && size_t(index) < devices.size() ? devices[size_t(index)].GetPtr() : nullptr;
}

void AdapterInfo::SetCurrentDevice(int32_t index)
{
    // A bad index selects device 0 even when the list is empty; GetCurrentDevice then throws.
    currentDevice = index >= 0 && size_t(index) < devices.size() ? index : 0;
}

std::u16string MultisampleName(uint32_t type)
{
    if (type == 0)
        return u"none";
    // Direct3D 9 numbers these types by sample count from 2 to 16. Type 1 is the non-maskable
    // kind, which has no fixed count and so reads as unknown.
    if (type >= 2 && type <= 16)
        return x::FormatString(u"%d samples", int32_t(type));
    return u"unknown";
}

std::u16string ResourceTypeName(uint32_t type)
{
    static const char16_t* const kNames[] = {u"Surface",      u"Volume",        u"Texture",     u"Volume texture",
                                             u"Cube texture", u"Vertex buffer", u"Index buffer"};
    // The numbering starts at 1, hence the shift by one into the table; 3 gives "Texture".
    return type >= 1 && type <= 7 ? kNames[type - 1] : u"Unknown";
}

namespace {

void LogLine(const std::u16string& line)
{
    if (Program* program = GetProgram())
        program->Log(line, false);
}

std::u16string IdText(uint32_t id)
{
    // An id of 0 means that none was reported; 4096 prints as 0x1000.
    return id == 0 ? std::u16string(u"Unknown") : x::FormatString(u"0x%X", id);
}

} // namespace

void LogAdapterInfo(const AdapterInfo& adapter)
{
    // LogLine makes the same test, but stopping here saves formatting all the lines for nothing.
    if (!GetProgram())
        return;
    const pf::D3DADAPTER_IDENTIFIER9& id = adapter.identifier;
    // Four 16-bit parts, highest first: 0x0006000E000A0001 prints as 6.14.10.1. Unsigned, so the
    // shifts bring in no sign bits.
    const uint64_t version = uint64_t(id.DriverVersion);
    LogLine(u"Adapter info:\n");
    LogLine(u"        Driver:            " + x::ToWide(id.Driver) + u"\n");
    LogLine(u"        Description:       " + x::ToWide(id.Description) + u"\n");
    LogLine(x::FormatString(u"        Driver Version:    %u.%u.%u.%u\n", uint32_t(version >> 48 & 0xFFFF),
                            uint32_t(version >> 32 & 0xFFFF), uint32_t(version >> 16 & 0xFFFF),
                            uint32_t(version & 0xFFFF)));
    LogLine(u"        Vendor Id:         " + IdText(id.VendorId) + u"\n");
    LogLine(u"        Device Id:         " + IdText(id.DeviceId) + u"\n");
    LogLine(u"        Sub system Id:     " + IdText(id.SubSysId) + u"\n");
    LogLine(u"        Chipset revision:  " + IdText(id.Revision) + u"\n");
    const pf::GUID& g = id.DeviceIdentifier;
    // In the usual GUID layout the first two bytes of Data4 form the fourth group and the other
    // six the last.
    LogLine(x::FormatString(u"        GUID:              %08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X\n", g.Data1,
                            uint32_t(g.Data2), uint32_t(g.Data3), uint32_t(g.Data4[0]), uint32_t(g.Data4[1]),
                            uint32_t(g.Data4[2]), uint32_t(g.Data4[3]), uint32_t(g.Data4[4]), uint32_t(g.Data4[5]),
                            uint32_t(g.Data4[6]), uint32_t(g.Data4[7])));
    LogLine(x::FormatString(u"        WHQL level:        %u\n", id.WHQLLevel));
}

void LogPresentParameters(const pf::D3DPRESENT_PARAMETERS& p)
{
    if (!GetProgram())
        return;
    LogLine(u"Present params:\n");
    LogLine(p.Windowed ? u"        Windowed:              true\n" : u"        Windowed:              false\n");
    LogLine(x::FormatString(u"        Back buffer count:     %d\n", int32_t(p.BackBufferCount)));
    // The multisample type and the two formats are logged by name, the counts and sizes as signed
    // numbers.
    LogLine(x::FormatString(u"        Multisample type:      %s\n", MultisampleName(p.MultiSampleType)));
    LogLine(x::FormatString(u"        Depth/stencil format:  %s\n", FormatInfo(p.AutoDepthStencilFormat).name));
    LogLine(x::FormatString(u"        Back buffer width:     %d\n", int32_t(p.BackBufferWidth)));
    LogLine(x::FormatString(u"        Back buffer height:    %d\n", int32_t(p.BackBufferHeight)));
    LogLine(x::FormatString(u"        Back buffer format:    %s\n", FormatInfo(p.BackBufferFormat).name));
}

} // namespace zo

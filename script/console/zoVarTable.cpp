/*
 * Holds two tables of console variables as plain rows, with helpers that look a row up, register
 * the secret names and split a list of values. A row's kind decides which columns carry meaning:
 * number or text is the default, min and max bound the ranged kinds, and values lists the choices
 * of an Enum. The Real row mouse:sens has default 1 with bounds 0 and 0, so zeros there mean no
 * bounds. Each Enum default is one of its values and each ranged default lies within its bounds; a
 * new row has to keep to that.
 */
#include "script/console/zoVarTable.h"

#include "base/xSecrets.h"

namespace zo {

using K = VarRow;

// clang-format off
const VarRow kSavedVars[] = {
//    name                          kind          number     text            min        max       values                                        maxLen line  flags
    { u"language",                  K::Language,  0,         nullptr,        0,         0,        nullptr,                                           0,  1,  K::None },
    { u"gfx:adapter",               K::Adapter,   0,         nullptr,        0,         0,        nullptr,                                           0,  2,  K::None },
    { u"gfx:device",                K::Device,    0,         nullptr,        0,         0,        nullptr,                                           0,  3,  K::None },
    { u"gfx:mode",                  K::Mode,      0,         nullptr,        0,         0,        nullptr,                                           0,  4,  K::None },
    { u"gfx:brightness",            K::RangedReal, 0,        nullptr,        -65536,    65536,    nullptr,                                           0,  5,  K::None },
    { u"gfx:contrast",              K::RangedReal, 255,      nullptr,        0,         1000,     nullptr,                                           0,  6,  K::None },
    { u"gfx:gamma",                 K::RangedReal, 1,        nullptr,        double(0.1f), 10,    nullptr,                                           0,  7,  K::None },
    { u"gfx:showFPS",               K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0,  8,  K::None },
    { u"gfx:texFilter",             K::Enum,      0,         u"anisotropic", 0,         0,        u"point|bilinear|anisotropic",                     0,  9,  K::None },
    { u"gfx:maxAnisotropy",         K::RangedInt, 128,       nullptr,        1,         128,      nullptr,                                           0, 10,  K::QuotedNumber },
    { u"gfx:mipFilter",             K::Enum,      0,         u"linear",      0,         0,        u"off|nearest|linear",                             0, 11,  K::None },
    { u"gfx:texDetail",             K::Enum,      0,         u"high",        0,         0,        u"very_low|low|medium|high",                       0, 12,  K::None },
    { u"gfx:texQuality",            K::Enum,      0,         u"default",     0,         0,        u"default|16 bit|32 bit",                          0, 13,  K::None },
    { u"gfx:texCompress",           K::Enum,      0,         u"on",          0,         0,        u"off|on",                                         0, 14,  K::None },
    { u"gfx:glow",                  K::Enum,      0,         u"high",        0,         0,        u"off|low|medium|high",                            0, 15,  K::None },
    { u"gfx:materials",             K::Enum,      0,         u"complex",     0,         0,        u"very_simple|simple|complex",                     0, 16,  K::None },
    { u"gfx:vertexShaders",         K::Enum,      0,         u"on",          0,         0,        u"off|on",                                         0, 18,  K::None },
    { u"gfx:vertexShadersEmulation",K::Enum,      0,         u"off",         0,         0,        u"off|on",                                         0, 19,  K::None },
    { u"gfx:pixelShaders",          K::Enum,      0,         u"on",          0,         0,        u"off|on",                                         0, 17,  K::None },
    { u"gfx:screenshotFormat",      K::Enum,      0,         u"bmp",         0,         0,        u"bmp|jpg|png|dds|dib|hdr",                        0, 20,  K::None },
    { u"gfx:hugeScreenshot",        K::RangedInt, 1,         nullptr,        1,         4,        nullptr,                                           0, 21,  K::QuotedNumber },
    { u"gfx:vSync",                 K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 22,  K::None },
    { u"snd:volume",                K::RangedReal, 1,        nullptr,        0,         1,        nullptr,                                           0, 23,  K::None },
    { u"snd:mute",                  K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 24,  K::None },
    { u"music:volume",              K::RangedReal, 1,        nullptr,        0,         1,        nullptr,                                           0, 25,  K::None },
    { u"music:mute",                K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 26,  K::None },
    { u"mouse:sens",                K::Real,      1,         nullptr,        0,         0,        nullptr,                                           0, 27,  K::None },
    { u"mouse:flipY",               K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 28,  K::None },
    { u"frame:time",                K::Real,      1,         nullptr,        0,         0,        nullptr,                                           0,  0,  K::None },
    { u"slomo",                     K::RangedReal, 1,        nullptr,        0.01,      10,       nullptr,                                           0, 29,  K::None },
    { u"maxFPS",                    K::Real,      0,         nullptr,        0,         0,        nullptr,                                           0, 30,  K::None },
    { u"aviDemo",                   K::Real,      0,         nullptr,        0,         0,        nullptr,                                           0, 31,  K::None },
    { u"com:port",                  K::Enum,      0,         u"1",           0,         0,        u"1|2|3|4",                                        0, 32,  K::None },
    { u"com:baudRate",              K::Enum,      0,         u"115200",      0,         0,        u"9600|14400|19200|38400|56000|57600|115200",      0, 33,  K::None },
    { u"com:stopBits",              K::Enum,      0,         u"1",           0,         0,        u"1|1.5|2",                                        0, 34,  K::None },
    { u"com:parity",                K::Enum,      0,         u"none",        0,         0,        u"none|odd|even|mark",                             0, 35,  K::None },
    { u"com:flowControl",           K::Enum,      0,         u"rts/dtr",     0,         0,        u"none|xon/xoff|rts|dtr|rts/dtr",                  0, 36,  K::None },
    { u"net:provider",              K::Enum,      0,         u"TCPIP",       0,         0,        u"TCPIP|Modem|IPX|Serial",                         0, 37,  K::None },
    { u"net:ipAddress",             K::String,    0,         u"",            0,         0,        nullptr,                                           0, 38,  K::None },
    { u"net:port",                  K::String,    0,         u"12542",       0,         0,        nullptr,                                           0, 39,  K::None },
    { u"net:phone",                 K::String,    0,         u"123456",      0,         0,        nullptr,                                           0, 40,  K::None },
    { u"net:password",              K::String,    0,         u"",            0,         0,        nullptr,                                          20,  0,  K::Secret },
    { u"net:serverName",            K::String,    0,         u"noname",      0,         0,        nullptr,                                          20, 41,  K::None },
    { u"net:playersLimit",          K::RangedInt, 2,         nullptr,        1,         128,      nullptr,                                           0, 42,  K::None },
    { u"net:pureServer",            K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 43,  K::None },
    { u"net:closedServer",          K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 44,  K::None },
    { u"net:lobbyServerAddress",    K::String,    0,         u"",            0,         0,        nullptr,                                           0, 45,  K::None },
    { u"net:proxyAddress",          K::String,    0,         u"",            0,         0,        nullptr,                                           0, 46,  K::None },
    { u"net:proxyPort",             K::Int,       0,         nullptr,        0,         0,        nullptr,                                           0, 47,  K::None },
};

// These rows use only the Bool, Int, Real and String kinds, so min and max stay 0 and values stays
// null in each. Among the Bool rows only scene:PVSFrustumCulling and scene:PVSCulling start
// switched on. The line column counts from 1 to 34 in row order, separately from the saved table,
// where the two orders differ: gfx:pixelShaders has 17 but stands after 18 and 19, and frame:time
// and net:password have 0. FindSavedVar does not search this table, but RegisterSecretNames does.
const VarRow kDebugVars[] = {
    { u"gfx:resourceStatistics",    K::Int,       -1,        nullptr,        0,         0,        nullptr,                                           0,  1,  K::None },
    { u"gfx:vertexStatistics",      K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0,  2,  K::None },
    { u"gfx:showNormals",           K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0,  3,  K::None },
    { u"gfx:showNormalsLength",     K::Real,      10,        nullptr,        0,         0,        nullptr,                                           0,  4,  K::None },
    { u"gfx:showSkeletons",         K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0,  5,  K::None },
    { u"gfx:showSkeletonInitPoses", K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0,  6,  K::None },
    { u"gfx:showBBoxes",            K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0,  7,  K::None },
    { u"gfx:showGammaRamp",         K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0,  8,  K::None },
    { u"gfx:showRenderTargets",     K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0,  9,  K::None },
    { u"gfx:wireframe",             K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 10,  K::None },
    { u"gfx:showStencil",           K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 11,  K::None },
    { u"gfx:debugEffects",          K::String,    0,         u"",            0,         0,        nullptr,                                           0, 12,  K::None },
    { u"gfx:forceSoftwareVP",       K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 13,  K::None },
    { u"gfx:DrawSplines",           K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 14,  K::None },
    { u"snd:showBuffers",           K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 15,  K::None },
    { u"scene:SaveInternalData",    K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 16,  K::None },
    { u"scene:showMaxNames",        K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 17,  K::None },
    { u"scene:showLights",          K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 18,  K::None },
    { u"scene:showPVSPoints",       K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 19,  K::None },
    { u"scene:PVSFrustumCulling",   K::Bool,      1,         nullptr,        0,         0,        nullptr,                                           0, 20,  K::None },
    { u"scene:PVSCulling",          K::Bool,      1,         nullptr,        0,         0,        nullptr,                                           0, 21,  K::None },
    { u"scene:PVSDebugPoint",       K::Int,       -1,        nullptr,        0,         0,        nullptr,                                           0, 22,  K::None },
    { u"camera:showPosition",       K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 23,  K::None },
    { u"ce:showWireframes",         K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 24,  K::None },
    { u"ce:showCollisions",         K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 25,  K::None },
    { u"misc:showDebugPanel",       K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 26,  K::None },
    { u"misc:showDebugPanelOffset", K::Int,       0,         nullptr,        0,         0,        nullptr,                                           0, 27,  K::None },
    { u"misc:showPropertyPanel",    K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 28,  K::None },
    { u"misc:activateBreakpoint",   K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 29,  K::None },
    { u"misc:freeFly",              K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 30,  K::None },
    { u"misc:arcBall",              K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 31,  K::None },
    { u"misc:selectObjectMode",     K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 32,  K::None },
    { u"misc:selectWindowMode",     K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 33,  K::None },
    { u"net:clientStatistics",      K::Bool,      0,         nullptr,        0,         0,        nullptr,                                           0, 34,  K::None },
};
// clang-format on

const int32_t kSavedVarCount = static_cast<int32_t>(sizeof(kSavedVars) / sizeof(kSavedVars[0]));
// Bytes of the whole array divided by bytes of one row, so adding or removing a row updates the
// count by itself: 34 here, 49 for the saved table. The division has to be done on the array; on a
// pointer to its first row, as in RegisterSecretNames, sizeof would give the pointer's size.
const int32_t kDebugVarCount = static_cast<int32_t>(sizeof(kDebugVars) / sizeof(kDebugVars[0]));

// Walks the saved table from the top and returns the address of the first row with that name, so a
// duplicate further down would not be found. The row belongs to the static table: callers must not
// free it, and the pointer stays good for the whole run. A debug name such as "gfx:wireframe"
// gives null, as does an unknown one, so the result has to be tested before use.
const VarRow* FindSavedVar(std::u16string_view name)
{
    // The comparison covers the full name and is case-sensitive: "mouse:sens" matches,
    // "Mouse:sens" and "sens" do not.
    for (const VarRow& row : kSavedVars)
        if (name == row.name)
            return &row;
    return nullptr;
}

// Goes through both tables and hands the last part of each secret variable's name to
// x::AddSecretName. Only names are registered here; the value of a secret variable is registered
// by StringVar, in SetSecret and Set. With the present rows the one call made is for net:password,
// and a row in either table that gets the Secret flag is picked up without a change here.
void RegisterSecretNames()
{
    // Both arrays turn into pointers to their first row in this list, which lets one loop serve
    // tables of different length but loses the lengths.
    for (const VarRow* rows : {kSavedVars, kDebugVars}) {
        // The pointer tells which table this is, so the matching count can be chosen. A third
        // table added to the list above would need its own case here, or it would be read with the
        // debug count.
        const int32_t count = rows == kSavedVars ? kSavedVarCount : kDebugVarCount;
        for (int32_t i = 0; i < count; ++i) {
            // The test looks at the Secret bit alone, so a row may carry other flags beside it.
            if (!(rows[i].flags & VarRow::Secret))
                continue;
            // A view is enough here: the row's name is a literal that lasts for the whole run, and
            // substr on the view copies no text.
            const std::u16string_view name = rows[i].name;
            // One past the last colon starts the short name: in "net:password" the colon is at 3,
            // so the text from 4 on, "password", is kept. For a name without a colon, such as
            // "slomo", rfind gives npos, the largest size value; adding 1 wraps it to 0 and the
            // whole name is kept.
            x::AddSecretName(std::u16string(name.substr(name.rfind(u':') + 1)));
        }
    }
}

// Cuts a values column at each bar and returns the parts in the order they are written, so
// "off|low|medium|high" gives four texts with high at index 3. Nothing is trimmed and there is no
// escape: "16 bit" keeps its space, and a value can't itself contain a bar. Null, as in the rows
// that are not an Enum, gives an empty result.
std::vector<std::u16string> SplitValues(const char16_t* values)
{
    std::vector<std::u16string> out;
    std::u16string current;
    // The test of c comes first because values may be null, and *c would then read through a null
    // pointer. The second test stops at the terminating zero.
    for (const char16_t* c = values; c && *c; ++c) {
        if (*c == u'|') {
            // A bar closes the part collected so far, even an empty one, so "a||b" would give
            // three parts with an empty one in the middle.
            out.push_back(current);
            // Without the clear the next part would start with the previous one: "off|on" would
            // give "off" and "offon".
            current.clear();
        } else {
            current += *c;
        }
    }
    // The last part has no bar behind it, so it is added after the loop: for "1|1.5|2" the loop
    // adds 1 and 1.5 and this step adds 2. The test keeps null apart from an empty text, which
    // gives one empty part.
    if (values)
        out.push_back(current);
    return out;
}

} // namespace zo

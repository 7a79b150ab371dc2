#pragma once
#include "base/xCodePage.h"
#include "base/xException.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "platform/os/pfFiles.h"
#include "tests/support/FffBuilder.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/TempFolder.h"
#include "ui/2d/zoCharset.h"
#include "ui/2d/zoFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace test {

// A pack over a fresh current folder that the glyph files are written to. No device:
// the glyph textures stay unloaded, which measuring does not need.
class FontFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        pf::SetCurrentFolder(folder.Native());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    }
    void TearDown() override
    {
        x::CodePage::Select(1252);
        x::g_PackManager.Reset();
    }

    // The charset of a file written from the builder.
    x::H<zo::Charset> Read(const FffBuilder& builder, const std::string& name = "font.fff")
    {
        folder.Write(name, builder.Build());
        x::H<zo::Charset> charset;
        zo::LoadCharset(charset, std::u16string(name.begin(), name.end()), false, true);
        return charset;
    }
    // The text of the error that loading the file raises, or "" when it loads.
    std::u16string ErrorOf(const std::string& name, x::H<zo::Charset>* kept = nullptr)
    {
        x::H<zo::Charset> charset;
        try {
            zo::LoadCharset(charset, std::u16string(name.begin(), name.end()), true, true);
        } catch (const x::Exception& e) {
            if (kept)
                *kept = charset;
            return e.GetText();
        }
        if (kept)
            *kept = charset;
        return u"";
    }

    TempFolder folder;
};

// The glyph file most tests measure with: a 8 texels wide, b 4, c 6, '^' 2, all 10 high.
inline FffBuilder AbcFont(int32_t kerning = 0)
{
    return FffBuilder()
        .TextureSize(64, 64)
        .Kerning(kerning)
        .Glyph('a', 0, 0, 8, 10)
        .Glyph('b', 8, 0, 12, 10)
        .Glyph('c', 12, 0, 18, 10)
        .Glyph('^', 18, 0, 20, 10);
}

// A white 4 by 4 BMP: the glyph texture when a device loads it.
inline std::vector<uint8_t> WhiteBmp()
{
    static constexpr uint8_t kHeader[54] = {'B', 'M', 102, 0, 0, 0, 0,  0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                                            4,   0,   0,   0, 4, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0,  0, 48, 0,
                                            0,   0,   0,   0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
    // Made whole at once: growing it trips a false array-bounds warning of the optimiser.
    std::vector<uint8_t> out(sizeof kHeader + 48, 0xFF);
    std::copy(std::begin(kHeader), std::end(kHeader), out.begin());
    return out;
}

inline std::u16string U16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}


} // namespace test

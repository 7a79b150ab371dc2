// fontconv FONT.ttf PIXEL_HEIGHT CODE_PAGE VERSION OUT_FOLDER NAME [fff|irf]
//
// Renders the characters of codes 32..255 of the code page (the font's missing-glyph box
// for those it lacks), each in a cell as wide as its advance and a line high, packs the
// cells row by row into the smallest square power-of-two texture that holds them, and
// writes NAME.png (white, coverage in alpha), NAME.fff or NAME.irf (glyph file of the
// version) and NAME.xml. The same input gives the same bytes.
#include "base/xCodePage.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Cell {
    int32_t code;
    int32_t width;
    int32_t x = 0, y = 0;
};

void Int(std::vector<uint8_t>& out, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// The stream string in its wide form.
void String(std::vector<uint8_t>& out, const std::string& ascii)
{
    out.push_back(static_cast<uint8_t>(0x80 + ascii.size()));
    for (char c : ascii) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
}

bool WriteFile(const std::string& path, const void* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Rows of cells, one texel apart; false when they do not fit the square.
bool Pack(std::vector<Cell>& cells, int32_t side, int32_t lineHeight)
{
    int32_t x = 0, y = 0;
    for (Cell& c : cells) {
        if (c.width > side)
            return false;
        if (x + c.width > side) {
            x = 0;
            y += lineHeight + 1;
        }
        if (y + lineHeight > side)
            return false;
        c.x = x;
        c.y = y;
        x += c.width + 1;
    }
    return true;
}

int Fail(const std::string& text)
{
    std::fprintf(stderr, "fontconv: %s\n", text.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 7 || argc > 8)
        return Fail("usage: fontconv FONT.ttf PIXEL_HEIGHT CODE_PAGE VERSION OUT_FOLDER NAME [fff|irf]");
    const std::string fontFile = argv[1];
    const int32_t pixelHeight = std::atoi(argv[2]);
    const uint32_t codePage = uint32_t(std::strtoul(argv[3], nullptr, 10));
    const int32_t version = std::atoi(argv[4]);
    const std::string folder = argv[5], name = argv[6];
    const std::string extension = argc == 8 ? argv[7] : "fff";
    if (pixelHeight < 4 || pixelHeight > 256)
        return Fail("the pixel height must be 4 to 256");
    if (version < 1 || version > 3)
        return Fail("the version must be 1, 2 or 3");
    if (extension != "fff" && extension != "irf")
        return Fail("the extension must be fff or irf");
    if (!x::CodePage::Select(codePage))
        return Fail("unknown code page " + std::to_string(codePage));

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, fontFile.c_str(), 0, &face))
        return Fail("cannot read " + fontFile);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelHeight));
    const int32_t ascender = int32_t((face->size->metrics.ascender + 63) >> 6);
    const int32_t lineHeight = int32_t((face->size->metrics.height + 63) >> 6);

    std::vector<Cell> cells;
    for (int32_t code = 32; code < 256; ++code) {
        const char16_t c = x::CodePage::ToWide(static_cast<unsigned char>(code));
        // A character the font lacks takes the font's missing-glyph box (index 0): a text
        // may hold any code of the page, and each must have a cell to draw and measure.
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT))
            continue;
        cells.push_back({code, std::max<int32_t>(1, int32_t((face->glyph->advance.x + 32) >> 6))});
    }
    int32_t side = 16;
    while (!Pack(cells, side, lineHeight)) {
        side *= 2;
        if (side > 4096)
            return Fail("the glyphs do not fit a texture of 4096");
    }

    std::vector<uint8_t> rgba(size_t(side) * size_t(side) * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    for (const Cell& cell : cells) {
        const FT_UInt index = FT_Get_Char_Index(face, x::CodePage::ToWide(static_cast<unsigned char>(cell.code)));
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER))
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        for (uint32_t row = 0; row < bitmap.rows; ++row)
            for (uint32_t column = 0; column < bitmap.width; ++column) {
                const int32_t tx = cell.x + face->glyph->bitmap_left + int32_t(column);
                const int32_t ty = cell.y + ascender - face->glyph->bitmap_top + int32_t(row);
                // A glyph that reaches out of its cell is cut at the cell's edge.
                if (tx < cell.x || tx >= cell.x + cell.width || ty < cell.y || ty >= cell.y + lineHeight)
                    continue;
                rgba[(size_t(ty) * size_t(side) + size_t(tx)) * 4 + 3] =
                    bitmap.buffer[int32_t(row) * bitmap.pitch + int32_t(column)];
            }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    const std::string texture = name + ".png";
    stbi_write_png_compression_level = 9;
    if (!stbi_write_png((folder + "/" + texture).c_str(), side, side, 4, rgba.data(), side * 4))
        return Fail("cannot write " + texture);

    std::vector<uint8_t> glyphs = {'f', 'f', 'f'};
    Int(glyphs, version);
    String(glyphs, texture);
    glyphs.push_back(0);   // no second name
    Int(glyphs, 0);        // kerning
    Int(glyphs, 0);        // line interval
    if (version == 3) {
        const float scale = 1;
        uint32_t bits = 0;
        std::memcpy(&bits, &scale, 4);
        Int(glyphs, int32_t(bits));
    }
    glyphs.push_back(0);   // no pair
    glyphs.push_back(1);
    Int(glyphs, side);
    Int(glyphs, side);
    if (version >= 2)
        Int(glyphs, int32_t(cells.size()));
    Int(glyphs, int32_t(cells.size()));
    for (const Cell& cell : cells) {
        Int(glyphs, cell.code);
        if (version >= 2)
            Int(glyphs, 0);
        Int(glyphs, cell.x);
        Int(glyphs, cell.y);
        Int(glyphs, cell.x + cell.width);
        Int(glyphs, cell.y + lineHeight);
    }
    const std::string glyphFile = name + "." + extension;
    if (!WriteFile(folder + "/" + glyphFile, glyphs.data(), glyphs.size()))
        return Fail("cannot write " + glyphFile);
    const std::string xml = "<font>\n    <charset src=\"" + glyphFile + "\"/>\n</font>\n";
    if (!WriteFile(folder + "/" + name + ".xml", xml.data(), xml.size()))
        return Fail("cannot write " + name + ".xml");
    return 0;
}

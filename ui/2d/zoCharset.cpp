/*
 * Fills a charset with glyph images, either from one binary glyph file or from an XML description
 * that names several. Load picks the reader by the file's extension while the font search settings
 * are in force in the pack manager. A description comes back to ReadGlyphFile for each of its
 * sources, so the files share one glyph map and one set of measures: a later file replaces
 * kerning, line interval and glyphs of the same character. Data that fails a check ends in an
 * exception, and what was read before it stays in the members.
 */
#include "ui/2d/zoCharset.h"

#include "base/xCodePage.h"
#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xMathText.h"
#include "base/xPackFile.h"
#include "base/xPackManager.h"
#include "base/xPackSettings.h"
#include "base/xPath.h"
#include "base/xScopeExit.h"
#include "base/xml/xXmlDocument.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoResourceLoader.h"
#include "script/console/zoEnvironment.h"

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

// Made at the first font load, with the language's folder of that moment.
const x::H<x::ResourceTypeSettings>& FontSearchSettings()
{
    static x::H<x::ResourceTypeSettings> settings;
    if (!settings) {
        settings = new x::ResourceTypeSettings;
        if (Environment* environment = GetEnvironment())
            settings->AddFolder(u"language\\" + environment->Text(u"language").value_or(u"") + u"\\fonts\\");
        for (const char16_t* extension : {u"xml", u"fff", u"irf"})
            settings->AddExtension(extension);
    }
    return settings;
}

[[noreturn]] void Fail(const std::u16string& prefix, const std::u16string& name, const char16_t* suffix)
{
    throw x::Exception(prefix + name + suffix, 0, true);
}

// Each value is checked against what the stream still holds, so a short file is the
// stream's read error and never a half-filled number.
int32_t ReadInt(x::Stream& stream)
{
    stream.ExpectBytes(4);
    int32_t value = 0;
    stream >> value;
    return value;
}

uint8_t ReadByte(x::Stream& stream)
{
    stream.ExpectBytes(1);
    uint8_t value = 0;
    stream >> value;
    return value;
}

// The check runs on the normalised path and that same path is returned, so the name that was
// checked is the name that gets opened.
std::u16string ResolvedName(const std::u16string& name)
{
    const std::u16string path = x::file::NormalizePath(name.c_str());
    if (!x::file::CheckDataName(path))
        throw x::Exception(u"Font::" + name + u" - the name is outside the data folders");
    return path;
}

} // namespace

Charset::~Charset()
{
    glyphs.clear();
    SetName(u"");
}

// A null name counts as an empty one and takes the glyph file branch.
void Charset::Load(const char16_t* name)
{
    const std::u16string fileName = name ? name : u"";
    x::PackManager* packs = x::g_PackManager.GetPtr();
    if (packs)
        packs->SetResourceTypeSettings(FontSearchSettings());
    // Puts the null settings back on every way out, exceptions included, so the font folders and
    // extensions apply to this load only.
    x::ScopeExit restore([packs] {
        if (packs)
            packs->SetResourceTypeSettings(nullptr);
    });
    // Lives to the end of the method, so the textures loaded by either reader below fall within
    // it.
    NoTextureQualityScope fullQuality;
    if (x::file::GetExtension(fileName) == u"xml")
        ReadDescription(fileName);
    else
        ReadGlyphFile(fileName, {0, 0});
    // Reached only after the reader has returned; a file that throws never gets this far.
    Resource::Load(fileName.c_str());
}

void Charset::ReadGlyphFile(const std::u16string& fileName, const x::Vector2_<float>& offset)
{
    x::H<x::fStream> file = x::file::OpenRead(ResolvedName(fileName));
    try {
        ReadGlyphs(*file, fileName, offset);
    } catch (const x::fStreamException&) {
        // Named here: the stream's own text says nothing of the file, and a description or
        // a layout above this one names only itself.
        const std::u16string text = u"Font::" + fileName + u" - the file ends early";
        x::LogOutput(u"^1" + text + u"\n");
        throw x::Exception(text, 0, true);
    }
}

// The fields carry no tags, so the reads must keep this order: 'fff', version, texture name,
// optional second name, kerning, line interval, scale (version 3 only), optional pair, optional
// texture size, then the count and its records. One read too many or too few shifts all that
// follows.
void Charset::ReadGlyphs(x::Stream& stream, const std::u16string& fileName, const x::Vector2_<float>& offset)
{
    for (int i = 0; i < 3; ++i)
        if (ReadByte(stream) != 'f')
            Fail(u"zo::Font::", fileName, u" - bad file header");
    const int32_t version = ReadInt(stream);
    if (version < 1 || version > 3)
        Fail(u"Font::", fileName, u" - bad file version");

    std::u16string textureName;
    stream >> textureName;
    // One texture for the whole file, looked up beside it; each glyph below is a rectangle of it.
    x::H<Texture> texture;
    LoadTexture(texture, x::file::ExtractPath(fileName) + textureName, false, true);

    // Read only to move the stream past the name.
    if (ReadByte(stream) != 0) {
        std::u16string secondName;
        stream >> secondName;
    }
    kerning = float(ReadInt(stream)) * 640.0f;
    lineInterval = float(ReadInt(stream)) * 480.0f;
    float scale = 1;
    if (version == 3) {
        stream.ExpectBytes(4);
        stream >> scale;
        // A size factor out of reason would blow every glyph and measure up.
        if (!std::isfinite(scale) || !(scale > 0) || scale > 64)
            Fail(u"zo::Font::", fileName, u" - bad file header");
    }
    if (ReadByte(stream) != 0) {
        ReadInt(stream);
        ReadInt(stream);
    }
    // The size the cell corners are measured in, 256 by 256 unless the file gives its own. It must
    // be positive because it divides the spacings and every corner below.
    int32_t width = 256, height = 256;
    if (ReadByte(stream) != 0) {
        width = ReadInt(stream);
        height = ReadInt(stream);
        if (width <= 0 || height <= 0)
            Fail(u"zo::Font::", fileName, u" - bad file header");
    }
    // With the factors above, a stored kerning of 2 and a width of 256 give 2 * 640 / 256 = 5.
    kerning *= 1.0f / float(width);
    lineInterval *= 1.0f / float(height);

    // From version 2 on, an extra integer stands before the count; only its sign is tested.
    if (version >= 2 && ReadInt(stream) < 0)
        Fail(u"Font::", fileName, u" - bad number of chars");
    const int32_t count = ReadInt(stream);
    // Every record takes its bytes before it counts: the loop ends with the file.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t code = ReadInt(stream);
        if (code < 0 || code > 255)
            Fail(u"Font::", fileName, u" - bad char num");
        if (version >= 2 && ReadInt(stream) != 0)
            Fail(u"Font::", fileName, u" - unsupported mode");
        const int32_t left = ReadInt(stream), top = ReadInt(stream);
        const int32_t right = ReadInt(stream), bottom = ReadInt(stream);
        // The cell's extent in 64 bits: far corners of a broken file must not overflow.
        const float cellWidth = float(int64_t(right) - left), cellHeight = float(int64_t(bottom) - top);
        // The tallest cell sets the line height, still unscaled here; the scale follows after the
        // loop.
        lineHeight = std::max(lineHeight, cellHeight);
        // Corners become fractions of the texture: left 64 and right 80 of 256 give 0.25 to
        // 0.3125. The drawn width is 16 times the scale.
        x::H<Image> glyph(new Image(texture.GetPtr(),
                                    {float(left) / float(width), float(top) / float(height),
                                     float(right) / float(width), float(bottom) / float(height)},
                                    cellWidth * scale, cellHeight * scale));
        glyph->offset = offset;
        // The code is a byte of the code page, stored under its wide character. A repeated code
        // replaces the earlier glyph.
        glyphs[x::CodePage::ToWide(static_cast<unsigned char>(code))] = glyph;
    }
    // The glyphs took the scale one by one as they were made; the three measures take it here.
    if (std::fabs(scale - 1.0f) >= 0.0001f) {
        kerning *= scale;
        lineInterval *= scale;
        lineHeight *= scale;
    }
}

void Charset::ReadDescription(const std::u16string& fileName)
{
    ReadDescriptionText(x::file::ReadText(ResolvedName(fileName)), x::file::ExtractPath(fileName));
}

void Charset::ReadDescriptionText(std::u16string text, const std::u16string& folder)
{
    x::xml::Document document;
    document.Parse(std::move(text));
    x::xml::ErrorTagExpected(document.root, u"font");
    for (const x::H<x::xml::Tag>& child : document.root.children) {
        if (!child)
            continue;
        if (child->name != u"charset") {
            x::xml::ErrorUnknownTag(*child);
            continue;
        }
        std::u16string source;
        x::Vector2_<float> offset{0, 0};
        // Both attributes are gathered before the file is read, so they may stand in either order.
        for (const x::xml::Attribute& a : child->attributes) {
            if (a.name == u"src") {
                source = a.value;
            } else if (a.name == u"offset") {
                x::Parser parser(a.value);
                float* components[] = {&offset.x, &offset.y};
                x::ReadFloatComponents(parser, components, 2);
            } else {
                x::xml::ErrorUnknownAttribute(a);
            }
        }
        // Sources are relative to the description's own folder. A tag without one adds nothing.
        if (!source.empty())
            ReadGlyphFile(folder + source, offset);
    }
}

void LoadCharset(x::H<Charset>& handle, const std::u16string& name, bool skipLookup, bool loadWhenNotInPacks)
{
    LoadResource<Charset>(handle, name, skipLookup, loadWhenNotInPacks);
}

} // namespace zo

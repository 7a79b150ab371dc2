#pragma once
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/frame/zoResource.h"
#include "ui/2d/zoImage.h"

#include <map>
#include <string>

namespace x {
class Stream;
}

namespace zo {

// The glyphs of one font file (a glyph file, or an XML description that combines
// several), shared by every font that names the file.
class Charset : public x::RefCount, public Resource {
public:
    Charset() = default;
    ~Charset() override;

    // Reads the file with the fonts folder and extensions in force, then takes the name.
    void Load(const char16_t* name) override;

    // One binary glyph file into this charset, its glyphs placed at offset.
    void ReadGlyphFile(const std::u16string& fileName, const x::Vector2_<float>& offset);
    void ReadGlyphs(x::Stream& stream, const std::u16string& fileName, const x::Vector2_<float>& offset);
    // An XML description: every "charset" tag's glyph file, in document order.
    void ReadDescription(const std::u16string& fileName);
    void ReadDescriptionText(std::u16string text, const std::u16string& folder);

    const Image* GetGlyph(char16_t c) const
    {
        auto found = glyphs.find(c);
        return found == glyphs.end() ? nullptr : found->second.GetPtr();
    }

    std::map<char16_t, x::H<Image>> glyphs;
    float lineHeight = 0;
    float kerning = 0;
    float lineInterval = 0;
    float gridX = 0, gridY = 0;
};

// The charset of a file name, shared with every earlier request of the same file.
void LoadCharset(x::H<Charset>& handle, const std::u16string& name, bool skipLookup, bool loadWhenNotInPacks);

} // namespace zo

#pragma once
// What the list, menu, combo box and edit tests share: a font of box glyphs whose widths
// are easy to count, rows made in one call and a window that records what it is told.
#include "UiFixture.h"

#include "ui/2d/zoCharset.h"
#include "ui/2d/zoFont.h"
#include "ui/2d/zoImage.h"
#include "ui/uiGfxList.h"

#include <string>
#include <vector>

namespace test {

// Every printable ASCII glyph is 6 wide and lines are 10 high; no textures.
inline x::H<zo::Font> BoxFont()
{
    x::H<zo::Font> font(new zo::Font);
    font->charset = new zo::Charset;
    font->charset->lineHeight = 10;
    for (char16_t c = u' '; c <= u'~'; ++c)
        font->charset->glyphs[c] = new zo::Image({0, 0, 6, 10}, nullptr);
    return font;
}

inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

template <class Row = ui::GfxList::Node>
Row* AddRow(ui::GfxList& list, const std::string& name, int32_t rowId = 0, bool update = true)
{
    x::H<Row> row(new Row);
    row->name = U16(name);
    row->id = rowId;
    row->SetText(U16(name));
    list.AddNode(row.GetPtr(), update);
    return row.GetPtr();
}

// A window that keeps every record handed to its HandleEvent.
class Listener : public ui::Window {
public:
    bool HandleEvent(const ui::Event& event) override
    {
        told.push_back(event);
        return true;
    }
    std::vector<ui::Event> told;
};

} // namespace test

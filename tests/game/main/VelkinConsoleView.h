#pragma once
#include "tests/game/main/VelkinRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velkintest {

// The console font that the build writes beside velkin: its glyph cells, as wide as each
// glyph's advance (the font is monospaced) and a line high. Zero where the file does not read.
struct ConsoleFont {
    int advance = 0, lineHeight = 0;
};

ConsoleFont ReadConsoleFont();

// The drop-down console as a person reads it off the screen: rows of the font's line
// height over half of the 960 by 720 window, the edit line below them, each row split
// into cells of the font's advance. A cell holds a glyph when its pixels above the
// bottom eighth of the row are bright: the cursor's underscore lies in that eighth, and
// every character typed here reaches above it.
class ConsoleView {
public:
    ConsoleView(std::string display, ConsoleFont font) : display_(std::move(display)), font_(font)
    {
        if (font_.lineHeight > 0)
            editRow_ = int(std::floor(kHeight / 2.0 / font_.lineHeight + 0.5));
    }
    bool Valid() const { return font_.advance > 0 && font_.lineHeight > 0; }
    int EditRow() const { return editRow_; }
    int PanelBottom() const { return (editRow_ + 1) * font_.lineHeight; }
    const ConsoleFont& Font() const { return font_; }

    // The screen now.
    void Grab() { pixels_ = velkintest::ReadScreen(display_, 0, 0, kWidth, kHeight); }
    bool Bright(int x, int y) const
    {
        const uint32_t p = Pixel(x, y);
        return std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) >= 128;
    }
    uint32_t Pixel(int x, int y) const
    {
        return pixels_.size() == size_t(kWidth) * kHeight ? pixels_[size_t(y) * kWidth + size_t(x)] : 0;
    }
    // Bright pixels in the cell, in all its rows or only above the cursor's.
    bool Ink(int row, int column, bool aboveCursor = true) const
    {
        const int top = row * font_.lineHeight;
        const int bottom = top + (aboveCursor ? font_.lineHeight - std::max(1, font_.lineHeight / 8) : font_.lineHeight);
        for (int y = top; y < bottom && y < kHeight; ++y)
            for (int x = column * font_.advance; x < (column + 1) * font_.advance && x < kWidth; ++x)
                if (Bright(x, y))
                    return true;
        return false;
    }
    // The panel is down: its background where the cleared frame would be black.
    bool PanelShown() const { return Pixel(font_.advance / 2, PanelBottom() / 2) != 0; }
    // No glyph in any cell of the row.
    bool RowEmpty(int row) const
    {
        for (int column = 0; column < kWidth / font_.advance; ++column)
            if (Ink(row, column))
                return false;
        return true;
    }
    // The row holds the text from its first cell on, and nothing in the two cells after it.
    bool RowShows(int row, const std::string& text) const
    {
        for (size_t column = 0; column < text.size() + 2; ++column)
            if (Ink(row, int(column)) != (column < text.size() && text[column] != ' '))
                return false;
        return true;
    }
    // The edit line holds "]" and the first n characters of the text: the last one's glyph
    // stands in its cell, or after a space the cursor has moved past it.
    bool EditLineShows(const std::string& text, size_t n) const
    {
        if (!Ink(editRow_, 0))
            return false;
        if (n == 0)
            return !Ink(editRow_, 1);
        return text[n - 1] == ' ' ? Ink(editRow_, int(n) + 1, false) : Ink(editRow_, int(n));
    }
    // The line was run: its echo stands in a row above an empty edit line.
    bool Echoed(const std::string& line) const
    {
        if (!EditLineShows(line, 0))
            return false;
        for (int row = 0; row < editRow_; ++row)
            if (RowShows(row, "]" + line))
                return true;
        return false;
    }
    // Every row as cells: '#' a glyph, '_' only the bottom eighth bright, '.' nothing; for
    // a failure's message.
    std::string Picture() const
    {
        std::string text;
        for (int row = 0; row <= editRow_ + 1; ++row) {
            for (int column = 0; column < kWidth / std::max(1, font_.advance); ++column)
                text += Ink(row, column) ? '#' : Ink(row, column, false) ? '_' : '.';
            text += '\n';
        }
        return text;
    }

    static constexpr int kWidth = 960, kHeight = 720;

private:
    std::string display_;
    ConsoleFont font_;
    int editRow_ = 0;
    std::vector<uint32_t> pixels_;
};

} // namespace velkintest

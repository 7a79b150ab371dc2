#pragma once
// A text broken into lines that fit a width, as a message box or a list row draws it.
#include "ui/2d/zoFont.h"

#include <cstddef>
#include <string>

namespace ui {

// The text broken into lines no wider than the limit: at the last white space that fits
// (the space dropped), or inside a word longer than a line; its own line breaks kept. Past
// maxLines the last line kept ends in an ellipsis. A colour code is never split, and it
// goes on across the break since the lines are drawn as one text.
std::u16string BreakIntoLines(const zo::Font& font, float scale, const std::u16string& text, float limit,
                              size_t maxLines);

} // namespace ui

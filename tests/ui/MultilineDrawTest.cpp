// What the multi-line text draws on the recording device: its background, the selected
// row's fill, the visible lines from the window's top edge and its bar after its text.
#include "ControlDrawFixture.h"

#include "ui/uiGfxMultilineText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ui;
using test::DrawnQuad;

class MultilineDraw : public test::ControlDrawFixture {
protected:
    // A quad drawn while the viewport was narrowed to the rectangle, back in virtual units.
    static DrawnQuad InClip(DrawnQuad q, const Rect& clip)
    {
        const float w = clip.right - clip.left, h = clip.bottom - clip.top;
        auto x = [&](float u) { return std::round(((u - 0.5f) * w / 640 + clip.left + 0.5f) * 64) / 64; };
        auto y = [&](float v) { return std::round(((v - 0.5f) * h / 480 + clip.top + 0.5f) * 64) / 64; };
        q.left = x(q.left);
        q.right = x(q.right);
        q.top = y(q.top);
        q.bottom = y(q.bottom);
        return q;
    }
};

TEST_F(MultilineDraw, TheSelectedRowIsFilledUnderTheVisibleLinesAndTheBarComesLast)
{
    x::H<GfxMultilineText> t(new GfxMultilineText);
    t->text.font = BoxFont();
    t->pos.SetOffset({100, 100});
    t->size.SetOffset({100, 30});
    t->VSlider->size.SetOffset({12, 0});
    t->VSlider->imageBgColor.SetOffset({0, 0, 1, 1});
    t->OnLoaded();
    t->UpdateScreenPositions();
    t->AddText(u"ab\ncd\nef\ngh", true);
    ASSERT_EQ(t->firstLine, 2);
    t->selectedLine = 3;
    t->selectionBackground = {1, 0, 0, 1};
    t->VSlider->UpdateScreenPositions();

    TakeQuads();
    t->Render(0);
    std::vector<DrawnQuad> q = TakeQuads();
    ASSERT_GE(q.size(), 6u);
    for (size_t i = 1; i < 6; ++i)
        q[i] = InClip(q[i], {100, 100, 200, 130});   // the lines are drawn inside the text's clip
    auto at = [](const DrawnQuad& d, float l, float tp, float r, float b) {
        return d.left == l && d.top == tp && d.right == r && d.bottom == b;
    };
    EXPECT_TRUE(at(q[0], 100, 100, 200, 130)) << q[0] << ": the background";
    EXPECT_TRUE(at(q[1], 100, 110, 188, 120)) << q[1] << ": the second visible row, short of the bar";
    EXPECT_EQ(q[1].argb, 0xFFFF0000u);
    // "ef" on the first row, "gh" on the second, from the top edge.
    EXPECT_TRUE(at(q[2], 100, 100, 106, 110)) << q[2];
    EXPECT_TRUE(at(q[3], 106, 100, 112, 110)) << q[3];
    EXPECT_TRUE(at(q[4], 100, 110, 106, 120)) << q[4];
    EXPECT_TRUE(at(q[5], 106, 110, 112, 120)) << q[5];
    bool barAfterText = false;
    for (size_t i = 6; i < q.size(); ++i)
        barAfterText |= q[i].left == 188 && q[i].right == 200 && q[i].argb == 0xFF0000FFu;
    EXPECT_TRUE(barAfterText) << "the bar is drawn by the text, after its lines";

    t->selectedLine = 1;   // scrolled out of view above
    TakeQuads();
    t->Render(0);
    std::vector<DrawnQuad> again = TakeQuads();
    ASSERT_GE(again.size(), 2u);
    again[1] = InClip(again[1], {100, 100, 200, 130});
    EXPECT_TRUE(at(again[1], 100, 100, 106, 110)) << "no fill for a row above the view";
}

} // namespace

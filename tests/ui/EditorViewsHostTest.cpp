// The editor's views as a person works them, through the layout host under Xvfb: a tree
// view expanded and its rows selected with the mouse, a region dragged in the texture
// editor and read back in texels, and the frame with its tree lines and icons compared
// with a committed picture.
#include "LayoutHostFrames.h"

#include <vector>

namespace {

using namespace test;

// A picture of w by h pixels of one colour, or a two-colour checker of 2-pixel squares.
void WritePicture(const std::string& file, int w, int h, uint32_t a, uint32_t b)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(((x / 2 + y / 2) % 2) ? b : a);
    ASSERT_TRUE(test::WritePng(file, pixels, w, h)) << file;
}

class EditorViewsHost : public LayoutHostFrames {
protected:
    void OpenViews()
    {
        folder.MakeFolder("data");
        folder.MakeFolder("data/engine");
        WritePicture(folder.Native("data/engine/plus.png"), 8, 8, 0xFF0000, 0xFF0000);
        WritePicture(folder.Native("data/engine/minus.png"), 8, 8, 0x0000FF, 0x0000FF);
        WritePicture(folder.Native("data/engine/chess.png"), 8, 8, 0xFFFFFF, 0x000000);
        WritePicture(folder.Native("data/pic.png"), 32, 24, 0x806040, 0x408060);
        Open({"#editorviews", FontOption()}, true);
    }
    // The answer once it settles on the text, or what it was last.
    std::string Becomes(const std::string& command, const std::string& want)
    {
        return AnswerBecomes([&] { return Ask(command); }, want);
    }
};

TEST_F(EditorViewsHost, TreeRowsExpandAndSelectAndARegionIsDragged)
{
    OpenViews();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Ask("rows"), "rows alpha* beta gamma") << "children of collapsed nodes stay hidden";

    // alpha is current already: a click opens it; a click on another row only selects it.
    ClickAt(60, 26);
    EXPECT_EQ(Becomes("rows", "rows alpha* inner one two beta gamma"), "rows alpha* inner one two beta gamma");
    ClickAt(80, 54);
    EXPECT_EQ(Becomes("rows", "rows alpha inner one* two beta gamma"), "rows alpha inner one* two beta gamma");
    MouseTo(600, 460);
    Settle();
    const std::string tree = Shot("tree.png");
    EXPECT_TRUE(MatchesPicture(tree, "editorviews_tree.png"));
    EXPECT_EQ(PixelAt(tree, 13, 20), 0xFF0000u) << "inner shows its plus icon";

    // A selection dragged over the picture at four units a texel, from texel (4, 4).
    Drag(420, 88, 468, 120);
    EXPECT_EQ(Becomes("texels", "texels 4 4 16 12"), "texels 4 4 16 12");
    const std::string region = Shot("region.png");
    EXPECT_EQ(PixelAt(region, 202, 36), 0x00FF00u) << "the picture's green outline";
    EXPECT_EQ(host.Quit(), 0);
}

} // namespace

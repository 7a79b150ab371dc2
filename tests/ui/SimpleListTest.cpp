// The editor's simple lists under scripted input: the current row, the keys, clicks that
// select then activate, sorted tree insertion, expanding and collapsing, the text list's
// columns and the frame window's parts and bars.
#include "UiFixture.h"

#include "base/xCase.h"
#include "ui/uiGfxCustomTextList.h"
#include "ui/uiGfxListView.h"

#include <string>
#include <vector>

namespace {

using namespace ui;
using V2 = x::Vector2_<float>;

// Widens byte by byte, which is right for ASCII text and for nothing beyond it.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A tree node that counts its hooks and fills two leaves.
class CountingNode : public GfxTreeNode {
public:
    using GfxTreeNode::GfxTreeNode;
    // The count shows whether an expansion asked for the children again or used those already
    // there. The order x, y is what the row comparisons below expect.
    void FillChildren() override
    {
        ++fills;
        AddChild(new GfxTreeNode(u"x", true), false);
        AddChild(new GfxTreeNode(u"y", true), false);
    }
    void OnSelect() override { ++selects; }
    int fills = 0;
    int selects = 0;
};

// A test works with either a bare list or a view; Current reads whichever was made, and the
// handles keep it alive beside the root.
class SimpleLists : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        root = Make("root", 1, 0, 0, 640, 480);
    }
    void TearDown() override
    {
        // The handles let go before the base class takes down what the controls live in.
        list = nullptr;
        view = nullptr;
        UiFixture::TearDown();
    }
    // A bare list of n rows of 14 in a box 56 high at (100, 100).
    void BareList(int n)
    {
        // Rows 14 high in a box of 56 make a page of four, which the Page Down numbers rest on.
        list = new GfxSimpleList(0, 14);
        root->AddChild(list.GetPtr());
        list->SetPos({100, 100}, false);
        list->SetSize({100, 56});
        list->UpdateScreenPositions();
        // Each row goes in after the last one. On an empty list the index asked for is -1, and the
        // row still becomes the first.
        for (int i = 0; i < n; ++i)
            list->InsertNode(new GfxListNode(U16("row" + std::to_string(i))), list->GetChild(list->GetChildCount() - 1),
                             true);
    }
    GfxTreeView* Tree(int32_t order)
    {
        // A second call in the same test replaces the handle but leaves the earlier view under the
        // root; the caller has to remove it there.
        view = new GfxTreeView(order);
        root->AddChild(view.GetPtr());
        view->SetPos({100, 100}, false);
        view->SetSize({120, 70});
        return static_cast<GfxTreeView*>(view.GetPtr());
    }
    // Rows stand in one flat list, a parent directly followed by its children, so the texts come
    // out in tree order. With visibleOnly the rows of collapsed nodes are left out. Children that
    // are not rows are passed over, and the texts are narrowed to bytes, so they must be ASCII.
    static std::vector<std::string> Texts(const Window& w, bool visibleOnly = false)
    {
        std::vector<std::string> out;
        for (const x::H<Window>& c : w.childs)
            if (auto* row = x::DynamicCast<GfxListNode>(c.GetPtr()); row && (!visibleOnly || row->IsVisible()))
                out.emplace_back(row->text.str.begin(), row->text.str.end());
        return out;
    }
    int Current() const
    {
        // The bare list wins if both are set. With neither set the view would be read through an
        // empty handle.
        GfxSimpleList* l = list ? list.GetPtr() : static_cast<GfxListView*>(view.GetPtr())->GetList();
        return l->IndexOfChild(l->GetCurrentRow());
    }

    x::H<GfxSimpleList> list;
    x::H<GfxListView> view;
};

TEST(UpperChar, MapsBackWhatLowerCharMaps)
{
    // The pairs include a letter whose capital lies far from it, 0x00FF to 0x0178, and 0x00DF,
    // which has no single capital and stays as it is.
    struct Case {
        char16_t in, out;
    } cases[] = {{u'a', u'A'}, {u'z', u'Z'}, {u'A', u'A'}, {u'1', u'1'}, {0x00E9, 0x00C9}, {0x00FF, 0x0178},
                 {0x0430, 0x0410}, {0x03C9, 0x03A9}, {u'i', u'I'}, {0x00DF, 0x00DF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.in));
        EXPECT_EQ(x::UpperChar(c.in), c.out);
        // Compared with the lower case of the input, not the input itself, because a capital such
        // as A comes back as a.
        EXPECT_EQ(x::LowerChar(x::UpperChar(c.in)), x::LowerChar(c.in));
    }
}

TEST_F(SimpleLists, PageDownAndEndFollowTheRows)
{
    BareList(10);
    // A page is four rows: from 0 to 4, while from 8 the target 12 is held at the last row, 9.
    // Down on the last row stays there.
    struct Case {
        int from;
        int32_t key;
        int to;
    } cases[] = {{0, pf::kKeyPageDown, 4}, {8, pf::kKeyPageDown, 9}, {9, pf::kKeyDown, 9}, {3, pf::kKeyEnd, 9},
                 {5, pf::kKeyHome, 0}, {4, pf::kKeyUp, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Every row of the table starts from its own current row, so the cases do not depend on
        // each other.
        list->SetCurrentRow(list->GetChild(c.from), false);
        Tap(c.key);
        Step();
        EXPECT_EQ(Current(), c.to);
    }
    list->GetChild(9)->SetVisible(false);
    list->SetCurrentRow(list->GetChild(2), false);
    Tap(pf::kKeyEnd);
    Step();
    EXPECT_EQ(Current(), 8) << "End with the last row hidden takes the last visible one";
}

TEST_F(SimpleLists, SelectingTheCurrentRowAgainFiresNothingAndAnEmptyListRefusesTheFocus)
{
    BareList(0);
    // With no rows there is nothing to make current, and the focus is refused.
    EXPECT_FALSE(list->SetFocus());
    EXPECT_FALSE(list->SetCurrentRow(nullptr, false));
    BareList(3);
    std::vector<int32_t> fired;
    struct Sink {
        std::vector<int32_t>* out;
        void On(int32_t i) { out->push_back(i); }
    } sink{&fired};
    // Connected after the rows are in, so the first row becoming current on insertion is not among
    // the recorded signals.
    list->rowChanged.Connect(&sink, &Sink::On);
    EXPECT_EQ(Current(), 0) << "the first row inserted becomes current";
    list->SetCurrentRow(list->GetChild(2), false);
    list->SetCurrentRow(list->GetChild(2), false);
    EXPECT_EQ(fired, std::vector<int32_t>{2});
    // Takes out one row from index 2, the current one. No neighbour takes its place: the list is
    // left without a current row.
    list->RemoveRows(2, 1);
    EXPECT_EQ(list->GetCurrentRow(), nullptr);
    // The sink lives on this function's stack while the list lives on in the fixture, so the
    // connection has to end here.
    list->rowChanged.Disconnect(&sink, &Sink::On);
}

TEST_F(SimpleLists, AClickSelectsAndASecondClickActivates)
{
    GfxTreeView* tree = Tree(1);
    GfxSimpleTreeList* t = tree->GetTree();
    auto* a = new CountingNode(u"a", false);
    auto* b = new CountingNode(u"b", false);
    tree->InsertNode(a, -1);
    tree->InsertNode(b, -1);
    // The frame gives the new rows their screen places, which the next line reads.
    Step();
    // Half of the row height of 14, so the pointer is in the middle of the row.
    const float by = b->screenPos.y + 7;
    MoveMouse(130, by);
    Click();
    Step();
    EXPECT_EQ(t->GetCurrentRow(), b);
    EXPECT_FALSE(b->expanded) << "the first click only selects";
    // The row is current by now, so this click activates it: the node expands and asks for its
    // children.
    Click();
    Step();
    EXPECT_TRUE(b->expanded);
    EXPECT_EQ(b->fills, 1);
    EXPECT_EQ(Texts(*t, true), (std::vector<std::string>{"a", "b", "x", "y"}));
    Click();
    Step();
    EXPECT_FALSE(b->expanded);
    EXPECT_EQ(Texts(*t, true), (std::vector<std::string>{"a", "b"}));
}

TEST_F(SimpleLists, ChildrenGoInSortedPlacesNonLeavesFirst)
{
    // Order 1 sorts upwards, -1 downwards, and 0 keeps the order of adding. In all three a node
    // that is no leaf goes before the leaves, so gamma comes first although it is added last. The
    // add and leaf lists must be equally long.
    struct Case {
        int32_t order;
        std::vector<const char*> add;
        std::vector<bool> leaf;
        std::vector<std::string> want;
    } cases[] = {
        {1, {"b", "A", "c"}, {true, true, true}, {"A", "b", "c"}},
        {1, {"beta", "Alpha", "gamma"}, {true, true, false}, {"gamma", "Alpha", "beta"}},
        {-1, {"beta", "Alpha", "gamma"}, {true, true, false}, {"gamma", "beta", "Alpha"}},
        {0, {"beta", "Alpha", "gamma"}, {true, true, false}, {"gamma", "beta", "Alpha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        GfxTreeView* tree = Tree(c.order);
        auto* top = new GfxTreeNode(u"top", false);
        tree->InsertNode(top, -1);
        for (size_t i = 0; i < c.add.size(); ++i)
            top->AddChild(new GfxTreeNode(U16(c.add[i]), c.leaf[i]), true);
        std::vector<std::string> want{"top"};
        want.insert(want.end(), c.want.begin(), c.want.end());
        // The children are in the list even while their parent is collapsed; they are merely
        // hidden, as the visible-only check shows.
        EXPECT_EQ(Texts(*tree->GetTree()), want);
        EXPECT_EQ(top->childCount, 3);
        EXPECT_EQ(Texts(*tree->GetTree(), true), std::vector<std::string>{"top"}) << "children of a collapsed node hide";
        // Without regard to case, B finds the b of the first row of the table and ALPHA finds the
        // Alpha of the others, hence the or.
        EXPECT_NE(top->FindChild(u"ALPHA", false) != nullptr || top->FindChild(u"B", false) != nullptr, false);
        EXPECT_EQ(top->FindChild(u"ALPHA", true), nullptr);
        // The root is emptied so that the next case starts with its tree alone.
        root->RemoveAllChildren();
        root->CompactChildren();
    }
}

TEST_F(SimpleLists, CollapsingKeepsInnerNodesExpandedAndRebuildRefills)
{
    GfxTreeView* tree = Tree(1);
    auto* top = new GfxTreeNode(u"top", false);
    tree->InsertNode(top, -1);
    auto* inner = new CountingNode(u"inner", false);
    top->AddChild(inner, true);
    top->Expand();
    inner->Expand();
    EXPECT_EQ(Texts(*tree->GetTree(), true), (std::vector<std::string>{"top", "inner", "x", "y"}));
    // Collapsing hides the whole branch but leaves the inner node's own flag alone, and that flag
    // decides what shows when the top opens again.
    top->Collapse();
    EXPECT_EQ(Texts(*tree->GetTree(), true), std::vector<std::string>{"top"});
    EXPECT_TRUE(inner->expanded);
    top->Expand();
    EXPECT_EQ(Texts(*tree->GetTree(), true), (std::vector<std::string>{"top", "inner", "x", "y"}));
    // Index 2 in the flat list is x: top is 0 and inner is 1.
    const float innerX = inner->screenPos.x, xX = tree->GetItem(2)->screenPos.x;
    EXPECT_EQ(xX - innerX, GfxTreeNode::kIndent) << "each level is indented";
    inner->Rebuild();
    // The rebuild asks for the children a second time and the old ones go first, so there are two
    // afterwards, not four.
    EXPECT_EQ(inner->fills, 2);
    EXPECT_EQ(Texts(*tree->GetTree()), (std::vector<std::string>{"top", "inner", "x", "y"}));
    EXPECT_EQ(inner->childCount, 2);
}

TEST_F(SimpleLists, TreeKeysWalkAndADeadParentLeavesEmptyLinks)
{
    GfxTreeView* tree = Tree(1);
    GfxSimpleTreeList* t = tree->GetTree();
    auto* top = new CountingNode(u"top", false);
    tree->InsertNode(top, -1);
    tree->SetFocus();
    Step();
    // The steps build on each other. Right opens the closed top and stays on it, then walks down
    // to rows 1 and 2. Left on the leaf in row 2 jumps to its parent, and Left on the open parent
    // closes it.
    struct Case {
        int32_t key;
        int current;
        bool expanded;
    } cases[] = {{pf::kKeyRight, 0, true}, {pf::kKeyRight, 1, true}, {pf::kKeyRight, 2, true},
                 {pf::kKeyLeft, 0, true}, {pf::kKeyLeft, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        Tap(c.key);
        Step();
        EXPECT_EQ(t->IndexOfChild(t->GetCurrentRow()), c.current);
        EXPECT_EQ(top->expanded, c.expanded);
    }
    x::WH<GfxTreeNode> child(static_cast<GfxTreeNode*>(t->GetChild(1)));
    // A strong handle is needed here: the child has to outlive its parent for its link to be
    // looked at.
    x::H<GfxTreeNode> keepChild(child.Get());
    // The test has no handle on top, so the plain pointer must not be used after this call.
    t->RemoveRows(0, 1);
    EXPECT_EQ(keepChild->parentNode.Get(), nullptr);
}

TEST_F(SimpleLists, ChildCountsFollowTheLivingRowsOnly)
{
    GfxTreeView* tree = Tree(1);
    auto* top = new GfxTreeNode(u"top", false);
    tree->InsertNode(top, -1);
    top->AddChild(new GfxTreeNode(u"a", true), true);
    top->AddChild(new GfxTreeNode(u"b", true), true);
    {
        // The copy dies at the closing brace. It was never added to the parent, so its end must
        // not lower the parent's count.
        x::H<Window> copy(tree->GetItem(1)->Clone());
    }
    EXPECT_EQ(top->childCount, 2) << "a dead copy is no child";
    tree->RemoveRows(1, 2);
    EXPECT_EQ(top->childCount, 0);
    top->childCount = 0;
    EXPECT_EQ(tree->GetItemCount(), 1);
}

TEST_F(SimpleLists, ATextListMovesItsColumnsTogether)
{
    x::H<GfxCustomTextList> text(new GfxCustomTextList(3, 0, 14));
    // The columns need equal row counts, since a choice in one column is carried by index to the
    // others.
    for (const x::H<GfxSimpleList>& column : text->columns)
        for (int i = 0; i < 5; ++i)
            column->InsertNode(new GfxListNode(u"r"), column->GetChild(column->GetChildCount() - 1), true);
    EXPECT_EQ(text->columns[2]->listName, u"Column2");
    text->columns[1]->SetCurrentRow(text->columns[1]->GetChild(3), false);
    for (const x::H<GfxSimpleList>& column : text->columns)
        EXPECT_EQ(column->IndexOfChild(column->GetCurrentRow()), 3);
    EXPECT_EQ(text->selectedIndex, 3);
    // The text list dies with this function, before TearDown, so the focus and capture are cleared
    // while its columns are still alive.
    ui::Window::ResetFocusAndCapture();
}

TEST_F(SimpleLists, FrameStylesKeepTheCloseButtonWithTheTitle)
{
    x::H<GfxFrameWindow> frame(new GfxFrameWindow);
    // Bit 0x1 brings the title and 0x100 the close button, but 0x100 without the title is dropped
    // and the style reads 0. The rows run on one frame, so the third also shows that both parts
    // are taken away again.
    struct Case {
        uint32_t set;
        uint32_t style;
        bool title, close;
    } cases[] = {{0x100, 0, false, false}, {0x101, 0x101, true, true}, {0x100, 0, false, false},
                 {0x1, 0x1, true, false}, {0x6, 0x6, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        frame->SetStyle(c.set);
        EXPECT_EQ(frame->GetStyle(), c.style);
        EXPECT_EQ(bool(frame->title), c.title);
        EXPECT_EQ(bool(frame->closeButton), c.close);
    }
    // Rests on the last row of the table, whose style 0x6 is still set.
    EXPECT_TRUE(frame->verticalBar && frame->horizontalBar);
}

TEST_F(SimpleLists, TheBarComesWithMoreRowsThanFitAndTheWheelMovesItThreeRows)
{
    view = new GfxListView;
    root->AddChild(view.GetPtr());
    view->SetPos({100, 100}, false);
    view->SetSize({120, 70});
    for (int i = 0; i < 10; ++i)
        view->InsertNode(new GfxListNode(U16("r" + std::to_string(i))), -1);
    GfxSlider* bar = view->verticalBar.GetPtr();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->enabled);
    // Ten rows of 14 are 140 high and the view shows 70, so the bar covers the 70 that are out of
    // sight.
    EXPECT_EQ(bar->GetDataRect().w, 140 - 70);
    MoveMouse(130, 120);
    Step();
    // One notch of the wheel towards the user; three rows of 14 make the 42 expected below. The
    // pointer was put over the view first.
    Hub().MouseWheel(-120);
    Step();
    EXPECT_EQ(bar->value.y, 42);
    EXPECT_EQ(view->GetItem(0)->screenPos.y, 100 - 42);
    // Two rows are left, 28 high, which fit into 70: the range shrinks to 0 and the bar is
    // disabled.
    view->RemoveRows(0, 8);
    EXPECT_FALSE(bar->enabled);
    EXPECT_EQ(bar->GetDataRect().w, 0);
}

TEST_F(SimpleLists, AHalfHiddenRowScrollsByItsHiddenPart)
{
    view = new GfxListView;
    root->AddChild(view.GetPtr());
    view->SetPos({100, 100}, false);
    // Five rows take 70 of the 77, so row 5, from 70 to 84, is cut in half.
    view->SetSize({120, 77});
    for (int i = 0; i < 10; ++i)
        view->InsertNode(new GfxListNode(U16("r" + std::to_string(i))), -1);
    GfxSimpleList* l = view->GetList();
    EXPECT_TRUE(l->SetCurrentRow(view->GetItem(5), false)) << "row 5 reaches 7 below the bottom";
    EXPECT_EQ(view->verticalBar->value.y, 7);
    // After the scroll by 7 row 4 lies from 49 to 63, wholly inside. The return value says whether
    // the list had to scroll.
    EXPECT_FALSE(l->SetCurrentRow(view->GetItem(4), false)) << "in view: no scroll";
    EXPECT_TRUE(l->SetCurrentRow(view->GetItem(0), true));
    EXPECT_EQ(view->verticalBar->value.y, 0);
    Window::ResetFocusAndCapture();
}

TEST_F(SimpleLists, TheCloseClickRemovesTheFrame)
{
    x::H<GfxFrameWindow> frame(new GfxFrameWindow);
    root->AddChild(frame.GetPtr());
    frame->SetPos({100, 100}, false);
    frame->SetSize({100, 80});
    frame->SetStyle(0x101);
    Step();
    // Ten in from the right and top edges of a frame that reaches from (100, 100) to (200, 180),
    // where the close button sits.
    MoveMouse(190, 110);
    Step();
    Click();
    Steps(2);
    // The handle keeps the frame alive after its removal, so its pointer can still be looked up;
    // -1 means it is no child of the root.
    EXPECT_EQ(root->IndexOfChild(frame.GetPtr()), -1);
}

} // namespace

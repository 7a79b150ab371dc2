// The child list and its changes during an update, positions, copies and the reflected
// class.
#include "UiFixture.h"

#include "base/xLogOutput.h"
#include "base/xml/xXmlDocument.h"

#include <functional>

namespace {

using test::Seen;
using namespace ui;

// Joins the child names in list order and writes "_" for an emptied entry, so that a hole left by
// a removal can be told from a closed-up list: "_bc" against "bc". Characters are narrowed one by
// one, which suits the ASCII names used here.
std::string Names(const Window& w)
{
    std::string out;
    for (const x::H<Window>& child : w.childs)
        out += child ? std::string(child->name.begin(), child->name.end()) : std::string("_");
    return out;
}

// A window that runs a step of the test in its own update.
class Scripted : public Window {
public:
    void UpdateSelf(EventList& list) override
    {
        // The step is moved out of the member before it is called. It therefore runs once, and the
        // running function does not live in a window that it may remove from the tree. The test
        // for empty is needed because calling an empty std::function throws.
        if (step)
            std::exchange(step, nullptr)(this);
        Window::UpdateSelf(list);
    }
    std::function<void(Window*)> step;
};

// Appends the name of each window that WindowUpdateEvent reports, so one string holds the order of
// a whole frame: "Rcba" is the root, then its children from last to first.
struct UpdateOrder {
    std::string updated;
    void OnUpdate(Window* w) { updated += std::string(w->name.begin(), w->name.end()); }
};

class WindowTree : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        root = Make("R", 1, 0, 0, 640, 480);
        for (const char* n : {"a", "b", "c"}) {
            x::H<Scripted> w(new Scripted);
            // The range n to n + 1 takes the single letter as the name. The local handle ends with
            // the loop pass, and from then on the root's list keeps the window.
            w->name = std::u16string(n, n + 1);
            root->AddChild(w.GetPtr());
        }
        WindowUpdateEvent.Connect(&order, &UpdateOrder::OnUpdate);
    }
    void TearDown() override
    {
        // The event holds a receiver that is a member of this fixture, so it must be disconnected
        // before the fixture is destroyed.
        WindowUpdateEvent.Disconnect(&order, &UpdateOrder::OnUpdate);
        UiFixture::TearDown();
    }
    // The cast is unchecked and holds only for children created as Scripted, which a, b and c are.
    Scripted* Kid(int i) { return static_cast<Scripted*>(root->GetChild(i)); }
    std::string Frame()
    {
        // Cleared first, so the result covers this frame alone and not the ones before it.
        order.updated.clear();
        Step();
        return order.updated;
    }
    UpdateOrder order;
};

TEST_F(WindowTree, ChangesDuringTheUpdateOfTheChildren)
{
    // `who` is the index of the child that runs the step; `updated` is the order in that same
    // frame, `after` the list once it ends, `next` the order one frame later. As the walk goes
    // from last to first, c can remove a before its turn ("Rcb"), while a d appended by c waits
    // for the next frame ("Rdcba").
    struct Case {
        const char* name;
        int who;
        std::function<void(Window*)> step;
        std::string updated, after, next;
    } cases[] = {
        {"nothing", 2, [](Window*) {}, "Rcba", "abc", "Rcba"},
        {"the last removes the first", 2, [](Window* w) { w->GetParent()->RemoveChildren(0, 1); }, "Rcb", "bc", "Rcb"},
        {"the last closes itself", 2, [](Window* w) { w->Close(); }, "Rcba", "ab", "Rba"},
        {"the last appends", 2, [](Window* w) { Add(w->GetParent(), "d", 4); }, "Rcba", "abcd", "Rdcba"},
        {"the middle removes all", 1, [](Window* w) { w->GetParent()->RemoveAllChildren(); }, "Rcb", "", "R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->RemoveAllChildren();
        // A removal can leave emptied entries in the list. They are dropped here so that the new
        // a, b and c get the indices 0, 1 and 2 that Kid relies on.
        root->CompactChildren();
        for (const char* n : {"a", "b", "c"}) {
            x::H<Scripted> w(new Scripted);
            w->name = std::u16string(n, n + 1);
            root->AddChild(w.GetPtr());
        }
        Kid(c.who)->step = c.step;
        EXPECT_EQ(Frame(), c.updated);
        EXPECT_EQ(Names(*root), c.after) << "compacted after the walk";
        EXPECT_EQ(root->removedCount, 0);
        EXPECT_EQ(Frame(), c.next);
    }
}

TEST_F(WindowTree, InsertChildAtTable)
{
    // Indices outside the list are clamped: -1 acts as 0 and 9 as the end. After b is removed, the
    // hole is closed before the index is applied: the list is "ac", so 1 gives "axc" and 2 gives
    // "acx".
    struct Case {
        int32_t index;
        bool emptyB;
        std::string after;
    } cases[] = {
        {-1, false, "xabc"}, {0, false, "xabc"}, {1, false, "axbc"}, {2, false, "abxc"},
        {3, false, "abcx"},  {9, false, "abcx"},  {1, true, "axc"},  {2, true, "acx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + (c.emptyB ? " after a removal" : ""));
        x::H<Window> w = Make("w", 0, 0, 0, 1, 1);
        for (const char* n : {"a", "b", "c"})
            Add(w.GetPtr(), n, 0);
        if (c.emptyB)
            w->RemoveChildren(1, 1);
        x::H<Window> inserted = Make("x", 0, 0, 0, 1, 1);
        w->InsertChildAt(inserted.GetPtr(), c.index);
        EXPECT_EQ(Names(*w), c.after);
        EXPECT_EQ(inserted->GetParent(), w.GetPtr());
    }
}

TEST_F(WindowTree, ChildListOperations)
{
    Window* a = root->GetChild(0);
    Window* b = root->GetChild(1);
    Window* c = root->GetChild(2);
    // Start 2 and count 3 reach past the three entries, so the call is refused as a whole; not
    // even c is removed.
    root->RemoveChildren(2, 3);
    EXPECT_EQ(Names(*root), "abc") << "a range past the end changes nothing";
    root->RemoveChildren(-1, 1);
    root->RemoveChildren(0, 0);
    EXPECT_EQ(Names(*root), "abc");

    // The removal drops the list's own handle on a. This one keeps the window alive, since a is
    // inserted again further down.
    x::H<Window> keepA(a);
    root->RemoveChildren(0, 1);
    EXPECT_EQ(Names(*root), "_bc");
    // Outside an update the removed entry stays as a hole. GetChildCount and indices include it,
    // whereas GetLiveChildCount and GetFirstChild pass over it.
    EXPECT_EQ(root->GetChildCount(), 3);
    EXPECT_EQ(root->GetLiveChildCount(), 2);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(root->GetFirstChild(), b);
    EXPECT_EQ(b->GetPrevSibling(), nullptr) << "the emptied entry before it";
    EXPECT_EQ(b->GetNextSibling(), c);
    EXPECT_EQ(c->GetNextSibling(), nullptr);

    // Inserting also closes the hole: "_bc" becomes "bca", not "_bca".
    root->InsertChildAfter(a, c);
    EXPECT_EQ(Names(*root), "bca");
    // A null predecessor means the front of the list. The handle from Make lasts to the end of the
    // statement, by which time the list holds the window.
    root->InsertChildAfter(Make("n", 7, 0, 0, 1, 1).GetPtr(), nullptr);
    EXPECT_EQ(Names(*root), "nbca");
    x::H<Window> stranger = Make("z", 0, 0, 0, 1, 1);
    root->InsertChildAfter(Make("m", 8, 0, 0, 1, 1).GetPtr(), stranger.GetPtr());
    EXPECT_EQ(Names(*root), "nbcam") << "behind a window that is not a child: appended";
    root->SetChildAt(Make("s", 9, 0, 0, 1, 1).GetPtr(), 0);
    EXPECT_EQ(Names(*root), "sbcam");
    // None of these three calls changes the list: a null window does not empty an entry, and index
    // 5, one past the last, does not append.
    root->SetChildAt(nullptr, 0);
    root->SetChildAt(Make("t", 0, 0, 0, 1, 1).GetPtr(), 5);
    root->AddChild(nullptr);
    EXPECT_EQ(Names(*root), "sbcam");

    EXPECT_EQ(root->IndexOfChild(c), 2);
    EXPECT_EQ(root->IndexOfChildById(8), 4);
    EXPECT_EQ(root->IndexOfChildById(99), -1);
    EXPECT_EQ(root->GetChild(-1), nullptr);
    EXPECT_EQ(root->GetChild(5), nullptr);
    EXPECT_EQ(c->GetIndexInParent(), 2);
    Window* deep = Add(c, "deep", 42);
    // The search goes down the whole subtree, as deep is a grandchild, and it includes the window
    // it starts from: id 1 is the root itself.
    EXPECT_EQ(root->FindChild(42), deep);
    EXPECT_EQ(root->FindChild(1), root.GetPtr());
    EXPECT_EQ(root->FindChild(-5), nullptr);
    EXPECT_EQ(deep->GetRoot(), root.GetPtr());
    EXPECT_TRUE(deep->HasAncestor(root.GetPtr()));
    EXPECT_FALSE(deep->HasAncestor(deep));
    EXPECT_FALSE(root->HasAncestor(nullptr));
}

TEST_F(WindowTree, SetPosMovesAbsoluteChildrenAndKeepsRelativeOnes)
{
    x::H<Window> p = Make("p", 1, 100, 100, 50, 50);
    Window* absolute = Add(p.GetPtr(), "abs", 2, 110, 110, 5, 5);
    Window* relative = Add(p.GetPtr(), "rel", 3, 5, 5, 5, 5);
    relative->parentRelative = true;
    Window* grandchild = Add(relative, "gc", 4, 120, 120, 1, 1);
    EventList list;
    p->Update(list);
    EXPECT_EQ(relative->screenPos, (Window::V2{105, 105}));

    // p moves by (100, 50) in the first row. An absolute child moves along, 110 + 100 = 210 and
    // 110 + 50 = 160. A relative child keeps (5, 5) and only its screen place changes, to (205,
    // 155). Its own absolute child still moves, from (120, 120) to (220, 170). The second row
    // starts where the first ended and undoes it.
    struct Case {
        const char* name;
        Window::V2 point;
        bool relative;
        Window::V2 pPos, absPos, absScreen, relPos, relScreen, gcPos;
    } cases[] = {
        {"absolute", {200, 150}, false, {200, 150}, {210, 160}, {210, 160}, {5, 5}, {205, 155}, {220, 170}},
        {"back", {100, 100}, false, {100, 100}, {110, 110}, {110, 110}, {5, 5}, {105, 105}, {120, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p->SetPos(c.point, c.relative);
        EXPECT_EQ(p->GetPos(), c.pPos);
        EXPECT_EQ(p->screenPos, c.pPos);
        EXPECT_EQ(absolute->GetPos(), c.absPos);
        EXPECT_EQ(absolute->screenPos, c.absScreen);
        EXPECT_EQ(relative->GetPos(), c.relPos);
        EXPECT_EQ(relative->screenPos, c.relScreen);
        EXPECT_EQ(grandchild->GetPos(), c.gcPos);
    }
    // A relative place is kept as given and put under the parent's screen position.
    absolute->SetPos({1, 2}, true);
    EXPECT_TRUE(absolute->parentRelative);
    EXPECT_EQ(absolute->GetPos(), (Window::V2{1, 2}));
    EXPECT_EQ(absolute->screenPos, (Window::V2{101, 102}));
    // The far corner is the screen place plus the size of 5: 101 + 5 = 106 and 102 + 5 = 107.
    EXPECT_EQ(absolute->GetScreenRect(), (Rect{101, 102, 106, 107}));
    // Without a parent a relative place is an absolute one.
    p->SetPos({7, 8}, true);
    EXPECT_EQ(p->GetPos(), (Window::V2{7, 8}));
    // Unlike SetPos on the parent, this shifts the stored place of a relative child as well: (1,
    // 2) becomes (2, 3).
    p->MoveChildrenBy({1, 1});
    EXPECT_EQ(absolute->GetPos(), (Window::V2{2, 3}));
}

TEST_F(WindowTree, CopiesTakeNoIdNameOrPlace)
{
    x::H<Window> source = Make("source", 5, 10, 20, 30, 40);
    source->drawFrame = source->mouseFocus = source->clipChildren = source->processTabs = source->isPanel = true;
    source->canRecieveFocus = false;
    source->parentRelative = true;
    source->visible.SetOffset(0);
    Window* kid = Add(source.GetPtr(), "kid", 6, 1, 2, 3, 4);
    kid->drawFocusFrame = true;
    source->RemoveChildren(0, 0);
    Add(source.GetPtr(), "gone", 7);
    // Leaves a list of two entries, kid and a hole, so that the child count of the copy shows
    // whether holes are carried over.
    source->RemoveChildren(1, 1);
    // The source gets a parent, as otherwise a null parent in the copy would prove nothing.
    root->AddChild(source.GetPtr());

    x::H<Window> copy(source->Clone());
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->id, 0);
    EXPECT_EQ(copy->name, u"");
    EXPECT_EQ(copy->GetParent(), nullptr);
    // The copy takes no place in the tree, but its position and size are those of the source.
    EXPECT_EQ(copy->GetPos(), (Window::V2{10, 20}));
    EXPECT_EQ(copy->size.GetValue(), (Window::V2{30, 40}));
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_TRUE(copy->drawFrame && copy->mouseFocus && copy->clipChildren && copy->processTabs && copy->isPanel &&
                copy->parentRelative);
    EXPECT_FALSE(copy->canRecieveFocus);
    ASSERT_EQ(copy->GetChildCount(), 1) << "empty entries are not copied";
    // Children are cloned too, under the same rule: flags are kept, id and name are not, and the
    // parent is the copy.
    Window* kidCopy = copy->GetChild(0);
    EXPECT_EQ(kidCopy->id, 0);
    EXPECT_EQ(kidCopy->name, u"");
    EXPECT_TRUE(kidCopy->drawFocusFrame);
    EXPECT_EQ(kidCopy->GetParent(), copy.GetPtr());
    EXPECT_EQ(copy->FindChild(6), nullptr) << "a clone is reached by index, not by the template's ids";
}

TEST_F(WindowTree, ReflectedClassInRegistrationOrder)
{
    x::Class* cls = Window::GetStaticClass();
    EXPECT_EQ(cls->GetName(), u"Window");
    std::vector<std::u16string> properties, children;
    for (int32_t i = 0; i < cls->GetPropertyCount(); ++i)
        properties.push_back(cls->GetProperty(i)->GetName());
    for (int32_t i = 0; i < cls->GetChildPropertyCount(); ++i)
        children.push_back(cls->GetChildProperty(i)->GetName());
    // Whole lists are compared, so adding, renaming or reordering a registered property fails
    // here. Properties and child properties are numbered separately, each from 0.
    EXPECT_EQ(properties, (std::vector<std::u16string>{u"id", u"enabled", u"name", u"parentRelative", u"drawFocusFrame",
                                                        u"drawFrame", u"mouseFocus", u"processTabs", u"clipChildren",
                                                        u"canRecieveFocus", u"isPanel"}));
    EXPECT_EQ(children, (std::vector<std::u16string>{u"pos", u"size", u"visible", u"childs"}));
    ASSERT_NE(cls->FindMethod(u"AddChilds"), nullptr);
    EXPECT_EQ(cls->FindProperty(u"id")->GetDescription(), u"идентификатор окна");
    EXPECT_EQ(cls->FindProperty(u"isPanel")->GetDescription(), u"");
}

} // namespace

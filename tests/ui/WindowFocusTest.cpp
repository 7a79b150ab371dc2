// The focus: Tab, Shift+Tab and Ctrl+Tab walks over groups and panels, the Escape chain,
// focus requests that are refused, and modal windows with their stacks.
#include "UiFixture.h"

#include <cstring>
#include <functional>

namespace {

using test::Seen;
using namespace ui;

// A window that counts the focus requests it refuses, or refuses to lose the focus.
class Picky : public Window {
public:
    // Counts each request, refused or not, before it answers, so a test can tell a window that was
    // passed over from one that was asked.
    bool CanTakeFocus() override
    {
        ++asked;
        return acceptsFocus && Window::CanTakeFocus();
    }
    bool OnLoseFocus() override { return letsGo; }
    int asked = 0;
    bool acceptsFocus = true;
    bool letsGo = true;
};

// Records the order in which windows update and draw.
struct Order {
    std::vector<std::string> updated;
    void OnUpdate(Window* w) { updated.push_back(std::string(w->name.begin(), w->name.end())); }
};
class Drawn : public Window {
public:
    explicit Drawn(std::vector<std::string>* log) : log_(log) {}
    void RenderSelf(int32_t) override { log_->push_back(std::string(name.begin(), name.end())); }

private:
    std::vector<std::string>* log_;
};

class WindowFocus : public test::UiFixture {
protected:
    // root
    //   g1 (c1 c2)   g2 (c3 c4)   p: a panel (pg (c5 c6)   c7)
    void SetUp() override
    {
        UiFixture::SetUp();
        root = Make("root", 1, 0, 0, 640, 480);
        Window* g1 = Add(root.GetPtr(), "g1", 10);
        Add(g1, "c1", 11);
        Add(g1, "c2", 12);
        Window* g2 = Add(root.GetPtr(), "g2", 20);
        Add(g2, "c3", 21);
        Add(g2, "c4", 22);
        Window* p = Add(root.GetPtr(), "p", 30);
        p->isPanel = true;
        Window* pg = Add(p, "pg", 31);
        Add(pg, "c5", 32);
        Add(pg, "c6", 33);
        Add(p, "c7", 34);
        SetProcessTabs(root.GetPtr());
    }
    static void SetProcessTabs(Window* w)
    {
        w->processTabs = true;
        for (const x::H<Window>& child : w->childs)
            SetProcessTabs(child.GetPtr());
    }
    // Depth first, the first match wins, null when there is none; the callers use the result
    // unchecked, so a name in a table must exist in the tree.
    Window* Named(const std::string& name)
    {
        std::function<Window*(Window*)> find = [&](Window* w) -> Window* {
            if (std::string(w->name.begin(), w->name.end()) == name)
                return w;
            for (const x::H<Window>& child : w->childs)
                if (Window* found = child ? find(child.GetPtr()) : nullptr)
                    return found;
            return nullptr;
        };
        return find(root.GetPtr());
    }
    void TearDown() override
    {
        Window::ResetFocusAndCapture();
        UiFixture::TearDown();
    }
};

TEST_F(WindowFocus, TabWalksTable)
{
    enum Keys { kTab, kShiftTab, kCtrlTab, kCtrlShiftTab };
    // Each row starts with the focus on from and sends one key. Leaving a group lands on the
    // neighbouring entry itself and not on a control in it: from c3 backwards it is g1, not c2.
    // From c1 backwards the walk goes round the root's entries g1, g2, p to p. In the panel, pg
    // and c7 are the two entries, so Ctrl+Tab and Ctrl+Shift+Tab from c7 both reach pg.
    struct Case {
        const char* from;
        Keys keys;
        const char* to;
    } cases[] = {
        {"c1", kTab, "c2"},            // inside a group
        {"c2", kTab, "g2"},            // the last control leaves for the next group
        {"g2", kTab, "p"},
        {"p", kTab, "g1"},             // round at the root
        {"c5", kTab, "c6"},
        {"c6", kTab, "c5"},            // a group in a panel wraps
        {"c7", kTab, "c7"},            // a control right in a panel stays
        {"c2", kShiftTab, "c1"},
        {"c1", kShiftTab, "p"},        // the first control leaves backwards
        {"c3", kShiftTab, "g1"},
        {"c5", kShiftTab, "c6"},       // wraps inside the panel's group
        {"c7", kShiftTab, "c7"},
        {"c5", kCtrlTab, "c7"},        // the panel's next entry
        {"c7", kCtrlTab, "pg"},
        {"c1", kCtrlTab, "g2"},        // no panel: the root's next entry
        {"c7", kCtrlShiftTab, "pg"},
        {"c4", kCtrlShiftTab, "g1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.keys));
        ASSERT_TRUE(Named(c.from)->SetFocus());
        if (c.keys == kShiftTab || c.keys == kCtrlShiftTab)
            Press(pf::kKeyRightShift);
        if (c.keys == kCtrlTab || c.keys == kCtrlShiftTab)
            Press(pf::kKeyLeftCtrl);
        Tap(pf::kKeyTab);
        EXPECT_EQ(WithoutMouseOver(Step()), std::vector<Seen>{}) << "a processed Tab is not reported";
        EXPECT_EQ(Focus(), c.to);
        // Both are released whichever was pressed, and a frame lets the devices see it, so that no
        // modifier leaks into the next row.
        Release(pf::kKeyRightShift);
        Release(pf::kKeyLeftCtrl);
        Step();
    }
}

TEST_F(WindowFocus, FocusNextTriesEachOtherChildOnceAndWrapsOnlyWhenAsked)
{
    x::H<Window> parent = Make("parent", 1, 0, 0, 10, 10);
    std::vector<x::H<Picky>> kids;
    for (int i = 0; i < 4; ++i) {
        kids.push_back(x::H<Picky>(new Picky));
        // Just the first child accepts, and it will hold the focus, so the walk must ask 1, 2 and
        // 3, once each, and stop when it is back at the holder.
        kids.back()->acceptsFocus = i == 0;
        parent->AddChild(kids.back().GetPtr());
    }
    ASSERT_TRUE(kids[0]->SetFocus());
    EXPECT_FALSE(parent->FocusNext(true));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(kids[size_t(i)]->asked, 1) << i;
    EXPECT_EQ(FocusWindow, kids[0].GetPtr());

    // From the last child without wrap the walk ends at once.
    kids[3]->acceptsFocus = true;
    ASSERT_TRUE(kids[3]->SetFocus());
    // Taking the focus at the start already counted a request here, so the counter is cleared to
    // show that the walk without wrap does not ask this child.
    kids[0]->asked = 0;
    EXPECT_FALSE(parent->FocusNext(false));
    EXPECT_EQ(kids[0]->asked, 0);
    EXPECT_TRUE(parent->FocusNext(true));
    EXPECT_EQ(FocusWindow, kids[0].GetPtr());

    // One child or no focus holder among the children: nothing to walk.
    x::H<Window> single = Make("single", 2, 0, 0, 1, 1);
    Add(single.GetPtr(), "only", 3);
    EXPECT_FALSE(single->FocusNext(true));
    // With the focus gone no child can serve as the starting point, so even a wrapping walk
    // answers false.
    Window::ResetFocusAndCapture();
    EXPECT_FALSE(parent->FocusPrev(true));
}

TEST_F(WindowFocus, EscapeChains)
{
    // Each inner list is one frame's report. With a root that takes the focus, the first Escape
    // moves it from c1 straight to the root, past g1, and reports nothing; the later ones report
    // code 6 from the root. The id in the report is 0 and not the sender's own 1 or 11.
    struct Case {
        const char* name;
        bool rootTakesFocus;
        std::vector<std::vector<Seen>> frames;   // the reports of three Escapes from c1
        std::vector<std::string> focus;
    } cases[] = {
        {"the root takes the focus back, then reports", true, {{}, {{6, 0, "root"}}, {{6, 0, "root"}}},
         {"root", "root", "root"}},
        {"a root that takes no focus: the control reports", false,
         {{{6, 0, "c1"}}, {{6, 0, "c1"}}, {{6, 0, "c1"}}}, {"c1", "c1", "c1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->canRecieveFocus = c.rootTakesFocus;
        Window::ResetFocusAndCapture();
        ASSERT_TRUE(Named("c1")->SetFocus());
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Tap(pf::kKeyEscape);
            EXPECT_EQ(WithoutMouseOver(Step()), c.frames[i]) << i;
            EXPECT_EQ(Focus(), c.focus[i]) << i;
        }
    }
}

TEST_F(WindowFocus, EnableAndShowGiveTheFocusUpAsTheRulesSay)
{
    // answer is what SetEnabled(false) returns and is not looked at in the hiding row. A holder
    // that will not let go keeps itself enabled and focused, but cannot prevent being hidden;
    // hiding leaves enabled as it was.
    struct Case {
        const char* name;
        bool letsGo;
        bool parentTakes;
        bool hide;
        bool answer;
        bool enabledAfter;
        const char* focusAfter;
    } cases[] = {
        {"disabled: the parent takes the focus", true, true, false, true, false, "g"},
        {"disabled: the parent refuses, nobody holds it", true, false, false, true, false, "-"},
        {"disabling refused by the holder", false, true, false, false, true, "w"},
        {"hidden: given up even when refused", false, true, true, true, true, "g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x::H<Window> g = Make("g", 1, 0, 0, 10, 10);
        g->canRecieveFocus = c.parentTakes;
        x::H<Picky> w(new Picky);
        w->name = u"w";
        w->letsGo = c.letsGo;
        g->AddChild(w.GetPtr());
        ASSERT_TRUE(w->SetFocus());
        if (c.hide) {
            w->SetVisible(false);
            EXPECT_FALSE(w->IsVisible());
        } else {
            EXPECT_EQ(w->SetEnabled(false), c.answer);
        }
        EXPECT_EQ(w->enabled, c.enabledAfter);
        EXPECT_EQ(Focus(), c.focusAfter);
        EXPECT_TRUE(w->SetEnabled(w->enabled)) << "no change answers true";
        // Both windows die at the end of the row, so the focus must not stay on them.
        Window::ResetFocusAndCapture();
    }
}

TEST_F(WindowFocus, FocusFollowsTheMouseWhereAsked)
{
    Window* c1 = Named("c1");
    // g1 stands at (0, 0), so c1 covers (100, 100) to (110, 110) and the mouse at (105, 105) is on
    // it, though outside the 10 by 10 g1. No button is pressed.
    c1->pos.SetOffset({100, 100});
    c1->mouseFocus = true;
    MoveMouse(105, 105);
    Step();
    EXPECT_EQ(Focus(), "c1");
}

class ModalWindows : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        root = Drawn("root");
        x::H<Window> made = Drawn("a");
        root->AddChild(made.GetPtr());
        // The root keeps the window alive, which makes the bare pointer good until TearDown.
        a = made.GetPtr();
        WindowUpdateEvent.Connect(&order, &Order::OnUpdate);
    }
    void TearDown() override
    {
        // The event outlives the test, so the handler must go before order does.
        WindowUpdateEvent.Disconnect(&order, &Order::OnUpdate);
        UiFixture::TearDown();
    }
    x::H<Window> Drawn(const char* name)
    {
        // The word class is needed because the method hides the type of the same name.
        x::H<Window> w(new class Drawn(&drawn));
        w->name = std::u16string(name, name + strlen(name));
        w->size.SetOffset({10, 10});
        return w;
    }
    // The logs are emptied first, so they hold exactly one update and one draw. The events Step
    // returns are dropped.
    void Frame()
    {
        order.updated.clear();
        drawn.clear();
        Step();
        root->Render(0);
    }
    Order order;
    std::vector<std::string> drawn;
    Window* a = nullptr;
};

TEST_F(ModalWindows, AnActiveModalRunsAloneAndIsDrawnLast)
{
    ASSERT_TRUE(a->SetFocus());
    x::H<Window> d = Drawn("d");
    // d1 and b are plain windows without a log: they can show up in order.updated but not in
    // drawn.
    Add(d.GetPtr(), "d1", 5);
    Add(root.GetPtr(), "b", 6);
    d->ShowModal(root.GetPtr());
    EXPECT_TRUE(d->IsActiveModal());
    EXPECT_EQ(Focus(), "d");
    Frame();
    EXPECT_EQ(order.updated, (std::vector<std::string>{"root", "d", "d1"}));
    EXPECT_EQ(drawn, (std::vector<std::string>{"root", "a", "d"}));
    EXPECT_TRUE(root->SetFocus());
    EXPECT_EQ(Focus(), "d") << "the owner hands the focus to its modal window";

    // A null owner asks the window to close: it stops being active at once but stays attached
    // until the root's next update, which runs the root alone.
    d->ShowModal(nullptr);
    EXPECT_FALSE(d->IsActiveModal());
    Frame();
    EXPECT_EQ(order.updated, (std::vector<std::string>{"root"})) << "ended at the owner's next update";
    EXPECT_EQ(root->modalChild, nullptr);
    EXPECT_EQ(Focus(), "a") << "the focus comes back";
    EXPECT_EQ(d->GetParent(), nullptr);
    Frame();
    // With the modal window gone the children update again, the last added first.
    EXPECT_EQ(order.updated, (std::vector<std::string>{"root", "b", "a"}));
}

TEST_F(ModalWindows, StacksGiveBackThePreviousModal)
{
    ASSERT_TRUE(a->SetFocus());
    x::H<Window> d1 = Drawn("d1"), d2 = Drawn("d2");
    d1->ShowModal(root.GetPtr());
    d2->ShowModal(root.GetPtr());
    EXPECT_EQ(root->modalChild, d2);
    // The replaced modal is kept in the new one's savedModal, which is how closing d2 can bring
    // back d1 and its focus.
    EXPECT_EQ(d2->savedModal, d1);
    Frame();
    EXPECT_EQ(drawn, (std::vector<std::string>{"root", "a", "d1", "d2"})) << "the saved modal under the new one";

    d2->Close();
    Frame();
    EXPECT_EQ(root->modalChild, d1);
    EXPECT_TRUE(d1->IsActiveModal());
    EXPECT_EQ(Focus(), "d1");
    d1->Close();
    Frame();
    EXPECT_EQ(root->modalChild, nullptr);
    EXPECT_EQ(Focus(), "a");
}

TEST_F(ModalWindows, AnInactiveModalIsReplaced)
{
    x::H<Window> d1 = Drawn("d1"), d2 = Drawn("d2");
    d1->ShowModal(root.GetPtr());
    d1->ShowModal(nullptr);   // told to close, not ended yet
    // A closing modal is not saved for later as an active one would be, but hung under d2, and the
    // next frame ends it there.
    d2->ShowModal(root.GetPtr());
    EXPECT_EQ(root->modalChild, d2);
    EXPECT_TRUE(root->modalActive);
    EXPECT_EQ(d2->modalChild, d1) << "the old one waits under the new one, inactive";
    EXPECT_FALSE(d2->modalActive);
    Frame();
    EXPECT_EQ(d2->modalChild, nullptr);
    EXPECT_EQ(d1->GetParent(), nullptr);
    EXPECT_TRUE(d2->IsActiveModal());

    // Shown again by its owner while told to close: active once more.
    d2->ShowModal(nullptr);
    d2->ShowModal(root.GetPtr());
    Frame();
    EXPECT_TRUE(d2->IsActiveModal());
    root->EndAllModals();
}

// Two windows closed and shown again with no frame between them, as messages that arrive
// together may ask: neither ends up as the other's modal window (a cycle would never end
// the next update).
TEST_F(ModalWindows, TwoClosedWithoutAFrameAndShownAgainMakeNoCycle)
{
    x::H<Window> d1 = Drawn("d1"), d2 = Drawn("d2");
    d1->ShowModal(root.GetPtr());
    d1->ShowModal(nullptr);
    d2->ShowModal(root.GetPtr());
    d2->ShowModal(nullptr);
    // At this point d1 hangs under d2 as its closing modal. Showing d1 again has to undo that
    // link, or each could end up owning the other.
    d1->ShowModal(root.GetPtr());
    EXPECT_EQ(root->modalChild, d1);
    EXPECT_TRUE(d1->IsActiveModal());
    EXPECT_FALSE(d1->modalChild == d2 && d2->modalChild == d1);
    EXPECT_EQ(d2->modalChild, nullptr);
    // An update that followed a cycle would not return from the first frame; the second shows that
    // the state has settled.
    Frame();
    Frame();
    EXPECT_TRUE(d1->IsActiveModal());
    EXPECT_EQ(d2->GetParent(), nullptr);
    root->EndAllModals();
}

TEST_F(ModalWindows, EndAllModalsReleasesTheCaptureAndEndsEveryLevel)
{
    ASSERT_TRUE(a->SetFocus());
    x::H<Window> d1 = Drawn("d1"), d2 = Drawn("d2"), inner = Drawn("inner");
    d1->ShowModal(root.GetPtr());
    d2->ShowModal(root.GetPtr());
    // A modal window can own one itself: inner is a second level below d2, while d1 waits in d2's
    // savedModal.
    inner->ShowModal(d2.GetPtr());
    inner->SetCapture();
    // Takes effect at once, with no frame in between, unlike Close.
    root->EndAllModals();
    EXPECT_EQ(CaptureWindow, nullptr);
    EXPECT_EQ(root->modalChild, nullptr);
    EXPECT_EQ(d2->modalChild, nullptr);
    EXPECT_EQ(Focus(), "a");
    for (Window* w : {d1.GetPtr(), d2.GetPtr(), inner.GetPtr()})
        EXPECT_EQ(w->GetParent(), nullptr);
}

TEST_F(ModalWindows, EndModalOnAWindowThatIsNoModalKeepsItsParent)
{
    a->EndModal();
    EXPECT_EQ(a->GetParent(), root.GetPtr());
    Frame();
    EXPECT_EQ(order.updated, (std::vector<std::string>{"root", "a"}));
}

TEST_F(ModalWindows, AnOwnerThatHeldTheFocusGetsItBack)
{
    // The modal window's saved focus is its owner, whose focus request would go round
    // through the closing modal window for ever.
    ASSERT_TRUE(root->SetFocus());
    x::H<Window> d = Drawn("d");
    d->ShowModal(root.GetPtr());
    // Leaves the root's handle as the last one, so the window can go away during the root's own
    // update.
    d = nullptr;   // the owner still holds it
    ASSERT_NE(root->modalChild, nullptr);
    root->modalChild->Close();
    Frame();
    EXPECT_EQ(root->modalChild, nullptr);
    EXPECT_EQ(FocusWindow, root.GetPtr()) << "the owner held the focus before";
    EXPECT_EQ(order.updated, (std::vector<std::string>{"root"}));
}

} // namespace

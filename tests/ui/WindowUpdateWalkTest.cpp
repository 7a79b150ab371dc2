// The update walk keeps what it learnt of a window's ancestors for that window's siblings:
// a change of an ancestor made by a sibling updated earlier in the same walk still counts.
#include "UiFixture.h"

#include "ui/uiKeep.h"

#include <functional>
#include <utility>

namespace {

using namespace ui;
using test::Seen;

// A window that, in its own update, does what it is given once.
class WalkActor : public Window {
public:
    void UpdateSelf(EventList& list) override
    {
        if (act)
            std::exchange(act, nullptr)();
        Window::UpdateSelf(list);
    }
    std::function<void()> act;
};

class UpdateWalk : public test::UiFixture {};

TEST_F(UpdateWalk, AnAncestorChangedByAnEarlierSiblingStopsTheLaterOnesInput)
{
    // root > outer > panel > {later, actor, first}: children update last first, so `first`
    // asks about the panel's ancestors, then the actor changes them, then `later` asks.
    struct Case {
        const char* what;
        std::function<void(Window& outer, Window& panel, Window& elsewhere)> act;
        bool laterHovered;
    } cases[] = {
        {"nothing", [](Window&, Window&, Window&) {}, true},
        {"the panel hidden", [](Window&, Window& panel, Window&) { panel.SetVisible(false); }, false},
        {"the outer window disabled", [](Window& outer, Window&, Window&) { outer.SetEnabled(false); }, false},
        {"the panel moved under a hidden window", [](Window&, Window& panel, Window& elsewhere) {
             Keep keep(&panel);
             Window* up = panel.GetParent();
             up->RemoveChildren(up->IndexOfChild(&panel), 1);
             elsewhere.AddChild(&panel);
         }, false},
        {"the outer window shown again", [](Window& outer, Window&, Window&) { outer.SetVisible(true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root = Make("root", 1, 0, 0, 640, 480);
        Window* hidden = Add(root.GetPtr(), "hidden", 2, 0, 0, 640, 480);
        hidden->SetVisible(false);
        Window* outer = Add(root.GetPtr(), "outer", 3, 0, 0, 640, 480);
        Window* panel = Add(outer, "panel", 4, 0, 0, 640, 480);
        Add(panel, "later", 5, 100, 100, 50, 50);
        x::H<WalkActor> actor(new WalkActor);
        actor->name = u"actor";
        actor->SetPos({300, 300}, false);
        actor->SetSize({10, 10});
        panel->AddChild(actor.GetPtr());
        Add(panel, "first", 6, 400, 400, 10, 10);   // asks about the panel's ancestors before the actor acts
        if (std::string(c.what) == "the outer window shown again")
            outer->SetVisible(false);
        MoveMouse(120, 120);
        Step();
        actor->act = [&] { c.act(*outer, *panel, *hidden); };
        const std::vector<Seen> seen = Step();
        bool hovered = false;
        for (const Seen& e : Only(seen, kEventMouseOver))
            hovered = hovered || e.sender == "later";
        EXPECT_EQ(hovered, c.laterHovered);
        root = nullptr;
    }
}

} // namespace

// A list's rows given anew while some of them stay, and the rows' places after an update
// in which something moved them once their own update was over: kept rows end where rows
// removed and added again would, and no row is left where it was or marked as hovered.
#include "ListFixture.h"

#include "ui/uiGfxLabel.h"

#include <functional>
#include <map>

namespace {

using namespace ui;
using test::Seen;
using V2 = x::Vector2_<float>;

constexpr int kRows = 8;   // 160 high in a client of 100: the bar runs from 0 to 60

class ListRebuild : public test::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        root = Make("root", 1, 0, 0, 640, 480);
    }

    // A list at (100, 100) of 200 by 100 whose rows have three label cells, scrolled by
    // 40 with row 5 selected.
    x::H<GfxList> MakeList(const char* name, float left)
    {
        x::H<GfxList> list(new GfxList);
        list->name = test::U16(name);
        list->columnX = {0, 50, 120};
        list->SetPos({left, 100}, false);
        list->SetSize({200, 100});
        root->AddChild(list.GetPtr());
        for (int i = 0; i < kRows; ++i)
            list->AddNode(MakeRow(std::string(name) + "." + std::to_string(i)).GetPtr(), false);
        list->UpdateRect();
        list->UpdateList();
        list->SetScrollState({5, 0, 40});
        return list;
    }
    static x::H<GfxList::Node> MakeRow(const std::string& name)
    {
        x::H<GfxList::Node> row(new GfxList::Node);
        row->name = test::U16(name);
        for (int c = 0; c < 3; ++c) {
            x::H<GfxLabel> cell(new GfxLabel);
            cell->name = test::U16(name + "/" + std::to_string(c));
            cell->parentRelative = true;
            row->AddChild(cell.GetPtr());
        }
        return row;
    }
    // The list's rows after the rebuild: 6, 0, 1, a new one, 3, 4, 5, 7 (2 dropped).
    static std::vector<x::H<GfxList::Node>> NewOrder(GfxList& list, const std::string& name)
    {
        std::vector<x::H<GfxList::Node>> rows;
        for (int i : {6, 0, 1, -1, 3, 4, 5, 7})
            rows.emplace_back(i < 0 ? MakeRow(name + ".new") : x::H<GfxList::Node>(list.GetItem(i)));
        return rows;
    }
    // Every row and cell of the list as a person could tell: order, places on the screen,
    // sizes and hover marks, keyed by the name after the list's own prefix.
    static std::map<std::string, std::string> Picture(GfxList& list)
    {
        std::map<std::string, std::string> out;
        auto describe = [](Window& w) {
            const V2 s = w.size.GetValue();
            return std::to_string(w.screenPos.x) + "," + std::to_string(w.screenPos.y) + " " +
                   std::to_string(s.x) + "x" + std::to_string(s.y) + (w.mouseOver ? " over" : "");
        };
        for (int i = 0; i < list.GetItemCount(); ++i) {
            GfxList::Node* row = list.GetItem(i);
            const std::string name(row->name.begin() + int32_t(row->name.find(u'.')), row->name.end());
            out[name] = std::to_string(i) + " @" + describe(*row);
            for (int c = 0; c < row->GetChildCount(); ++c)
                out[name + "/" + std::to_string(c)] = describe(*row->GetChild(c));
        }
        out["selected"] = std::to_string(list.GetSelectedItem());
        out["scroll"] = std::to_string(list.vSlider->value.y);
        return out;
    }
};

TEST_F(ListRebuild, KeptRowsEndWhereRowsAddedAgainWould)
{
    // The same list twice side by side: one rebuilt by removing every row and adding the
    // new order, the other handed the new order while its kept rows stay.
    struct Case {
        const char* what;
        float mouseX, mouseY;   // over the first list; the second one's is 300 to the right
    } cases[] = {
        {"pointer away", 10, 10},
        {"pointer over a row", 150, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x::H<GfxList> added = MakeList("added", 100);
        x::H<GfxList> kept = MakeList("kept", 400);
        auto rebuild = [&](GfxList& list, float mouseX, bool replace, std::vector<int32_t>& codes) {
            MoveMouse(0, 0);   // each rebuild's frame sees the pointer come
            Step();
            MoveMouse(mouseX, c.mouseY);
            Step();
            const GfxList::ScrollState saved = list.GetScrollState();
            std::vector<x::H<GfxList::Node>> rows = NewOrder(list, std::string(list.name.begin(), list.name.end()));
            if (replace) {
                list.ReplaceNodes(rows);
                list.PlaceRows();
            } else {
                list.Clear();
                for (const x::H<GfxList::Node>& row : rows)
                    list.AddNode(row.GetPtr(), false);
                list.UpdateRect();
                list.LayOutRows(false);
            }
            list.SetScrollState(saved);
            ui::EventList events;
            list.Update(events);
            for (const ui::Event& e : events)
                codes.push_back(e.code);
            return Picture(list);
        };
        std::vector<int32_t> addedEvents, keptEvents;
        const std::map<std::string, std::string> addedPicture = rebuild(*added, c.mouseX, false, addedEvents);
        std::map<std::string, std::string> keptPicture = rebuild(*kept, c.mouseX + 300, true, keptEvents);
        EXPECT_EQ(keptEvents, addedEvents);
        // The second list stands 300 to the right.
        for (auto& [name, text] : keptPicture) {
            if (name == "selected" || name == "scroll")
                continue;
            const size_t at = text.find('@') == std::string::npos ? 0 : text.find('@') + 1;
            const size_t comma = text.find(',', at);
            text = text.substr(0, at) + std::to_string(std::stof(text.substr(at, comma - at)) - 300) + text.substr(comma);
        }
        EXPECT_EQ(keptPicture, addedPicture);
        EXPECT_EQ(kept->GetItemCount(), kRows);
        EXPECT_EQ(addedPicture.count(".2"), 0u) << "the dropped row is gone";
        root->RemoveAllChildren();
    }
}

// A list's own child that, once the client's rows have had their update, changes the list.
class Meddler : public Window {
public:
    void UpdateSelf(EventList& list) override
    {
        if (act)
            act();
        Window::UpdateSelf(list);
    }
    std::function<void()> act;
};

TEST_F(ListRebuild, RowsMovedAfterTheirUpdateAreStillPlaced)
{
    struct Case {
        const char* what;
        std::function<void(GfxList&)> act;
    } cases[] = {
        {"nothing", [](GfxList&) {}},
        {"scrolled by the bar", [](GfxList& l) { l.vSlider->SetValue({0, 20}); }},
        {"the list moved", [](GfxList& l) { l.MoveBy({7, 3}); }},
        {"the client resized", [](GfxList& l) { l.SetSize({180, 90}); }},
        {"new columns laid out", [](GfxList& l) { l.columnX = {0, 30, 90}; l.LayOutRows(false); }},
        {"rows given anew", [](GfxList& l) {
             std::vector<x::H<GfxList::Node>> rows;
             for (int i = l.GetItemCount() - 1; i >= 0; --i)
                 rows.emplace_back(l.GetItem(i));
             l.ReplaceNodes(rows);
             l.PlaceRows();
         }},
        {"new columns placed", [](GfxList& l) { l.columnX = {0, 30, 90}; l.PlaceRows(); }},
        {"a row hidden", [](GfxList& l) { l.GetItem(3)->SetVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x::H<GfxList> list = MakeList("list", 100);
        x::H<Meddler> meddler(new Meddler);
        list->AddChild(meddler.GetPtr());
        Step();   // settled, the pointer away from the list
        meddler->act = [&] { c.act(*list); };
        Step();
        meddler->act = nullptr;
        for (int i = 0; i < list->GetItemCount(); ++i) {
            GfxList::Node* row = list->GetItem(i);
            SCOPED_TRACE(i);
            EXPECT_EQ(row->screenPos, list->client->screenPos + row->GetPos());
            EXPECT_FALSE(row->mouseOver);
            for (int k = 0; k < row->GetChildCount(); ++k) {
                Window* cell = row->GetChild(k);
                EXPECT_EQ(cell->screenPos, row->screenPos + cell->GetPos());
                EXPECT_FALSE(cell->mouseOver);
                EXPECT_EQ(cell->GetPos().x, list->columnX[size_t(k)]) << "in its column";
            }
        }
        EXPECT_EQ(list->client->screenPos, list->screenPos + list->client->GetPos());
        root->RemoveAllChildren();
    }
}

TEST_F(ListRebuild, AHoveredRowIsToldAndLosesItsMarkWithTheUpdate)
{
    x::H<GfxList> list = MakeList("list", 100);
    list->menuMode = true;
    MoveMouse(150, 150);   // the client starts at y 100 scrolled by 40: row 4 (y 80 to 100)
    const std::vector<Seen> seen = Step();
    EXPECT_EQ(list->GetSelectedItem(), 4) << "menu mode selects the row under the pointer";
    EXPECT_FALSE(Only(seen, kEventMouseOver).empty());
    for (int i = 0; i < list->GetItemCount(); ++i)
        EXPECT_FALSE(list->GetItem(i)->mouseOver) << i;
    MoveMouse(10, 10);
    Step();
    MoveMouse(150, 130);   // row 3
    Step();
    EXPECT_EQ(list->GetSelectedItem(), 3) << "a quiet update in between leaves the next hover working";
}

} // namespace

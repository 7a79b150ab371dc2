/*
 * Keeps on-screen lists of players in step with the controller's records. Each list registers
 * itself on construction; RefreshLists walks that registry and either rebuilds a list at once or
 * marks it stale, and Update, Render or RebuildStaleIn make good the marked ones. RebuildRows asks
 * the Game for records by Filter and OrderOf, reuses rows that would look the same and gets the
 * others from NewRow. BuddyList and RegPlayersList change the query, headers and row template by
 * overriding these hooks. Create swaps a list into a window and lays it out, but fills in no rows.
 */
#include "game/app/windows/player_list.h"

#include "base/xStr.h"
#include "engine/frame/zoProgram.h"
#include "game/app/controller/game.h"
#include "game/app/net/net_session.h"
#include "ui/uiLayout.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace g {

namespace {

// A static inside a function is built on first use, so the first list constructed finds the
// registry ready.
std::vector<PlayerList*>& Registry()
{
    static std::vector<PlayerList*> registry;
    return registry;
}

// The plain list's row template is shared by every list while any list lives.
x::H<ui::Window>& SharedRowTemplate()
{
    static x::H<ui::Window> shared;
    return shared;
}

// A file that does not load and one whose root is of another type both give null and a log line,
// so callers need only one test.
x::H<ui::Window> LoadRowTemplate(const char16_t* fileName)
{
    x::H<ui::Window> loaded = ui::LoadLayout(fileName);
    if (loaded && !x::DynamicCast<PlayerListNode>(loaded.GetPtr())) {
        zo::ProgramLog(u"^1" + std::u16string(fileName) + u": its root is no player row\n", false);
        return nullptr;
    }
    if (!loaded)
        zo::ProgramLog(u"^1" + std::u16string(fileName) + u": no player row template\n", false);
    return loaded;
}

// The buddy and registered rows: one template while any list holds it.
x::H<ui::Window> KeptRowTemplate(x::WH<ui::Window>& kept, const char16_t* fileName)
{
    // `kept` does not own the template: once the last list holding it is gone, the next call loads
    // it again. A failed load leaves `kept` null and is retried in the same way.
    if (ui::Window* alive = kept.Get())
        return x::H<ui::Window>(alive);
    x::H<ui::Window> loaded = LoadRowTemplate(fileName);
    kept = loaded.GetPtr();
    return loaded;
}

x::H<PlayerListNode> CloneRow(ui::Window* rowTemplate)
{
    if (!rowTemplate)
        return nullptr;
    // The handle owns the clone during the cast, so a clone that is no PlayerListNode is released
    // here and the caller gets null.
    x::H<ui::Window> copy(rowTemplate->Clone());
    return x::H<PlayerListNode>(x::DynamicCast<PlayerListNode>(copy.GetPtr()));
}

} // namespace

// --- PlayerList ---------------------------------------------------------------------------

void PlayerList::DescribeClass(x::StdClass& cls) { cls.Register(u"PlayerList", &x::NewObject<PlayerList>); }

PlayerList::PlayerList() { Registry().push_back(this); }

// A copy must register itself, as the default constructor does not run for it. It takes over mode
// and sort column but starts with both refresh flags false.
PlayerList::PlayerList(const PlayerList& other)
    : x::ImplementType<PlayerList, ui::GfxList>(other), mode_(other.mode_), sortColumn_(other.sortColumn_)
{
    Registry().push_back(this);
}

PlayerList::~PlayerList()
{
    std::vector<PlayerList*>& registry = Registry();
    // ForEachList tells living lists from dead ones by this registry alone, so the entry has to go
    // before the object does.
    registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
    if (registry.empty())
        SharedRowTemplate() = nullptr;
}

size_t PlayerList::GetListCount() { return Registry().size(); }

void PlayerList::OnLoaded()
{
    GfxList::OnLoaded();
    LayoutHeaders();
}

// Headers are placed at fixed edges worked out from the columns and the width, so each change of
// size lays them out again.
void PlayerList::SetSize(const V2& value)
{
    GfxList::SetSize(value);
    LayoutHeaders();
}

x::H<PlayerListNode> PlayerList::NewRow()
{
    // A reference, so that the loaded template stays for later rows. After a failed load it is
    // still null and the next row tries again.
    x::H<ui::Window>& shared = SharedRowTemplate();
    if (!shared)
        shared = LoadRowTemplate(kRowLayout);
    return CloneRow(shared.GetPtr());
}

// Modes 0 to 5 are passed on as they are, while 7 and 8 ask for one less: mode 7 gives 6 and mode
// 8 gives 7. Mode 6 and unknown modes give 0.
int32_t PlayerList::Filter() const
{
    switch (mode_) {
    case 6: return 0;
    case 7: return 6;
    case 8: return 7;
    default: return mode_ >= 0 && mode_ <= 5 ? mode_ : 0;
    }
}

// Mode 4 has its own sort keys: column 1 gives 2 instead of 1, and column 2 gives 4 instead of 3.
int32_t PlayerList::OrderOf(int32_t column) const
{
    switch (column) {
    case 1: return mode_ == 4 ? 2 : 1;
    case 2: return mode_ == 4 ? 4 : 3;
    default: return 0;
    }
}

void PlayerList::PlaceHeader(int32_t index, float left, float right, const char16_t* key,
                             void (PlayerList::*click)(ui::Button*))
{
    ui::GfxButton* header = Header(index);
    if (!header)
        return;
    header->SetPos({left, 0}, true);
    header->SetSize({right - left, GetItemHeight()});
    header->SetText(key ? Lookup(key) : std::u16string());
    // The layout runs again on each resize and mode change. Dropping all three possible clicks
    // first keeps one press from running a handler several times or running an old one.
    header->onClick.Disconnect(this, &PlayerList::OnNameClick);
    header->onClick.Disconnect(this, &PlayerList::OnRankingClick);
    header->onClick.Disconnect(this, &PlayerList::OnTableClick);
    header->onClick.Connect(this, click);
}

void PlayerList::LayoutHeaders()
{
    const float w = size.GetValue().x;
    PlaceHeader(0, 0, GetColumnX(2), u"UI.Game.Text.Name", &PlayerList::OnNameClick);
    PlaceHeader(1, GetColumnX(2), GetColumnX(3), u"UI.Game.Text.Ranking", &PlayerList::OnRankingClick);
    // In mode 2 the third header has no caption and is disabled, so it cannot be used to sort.
    const bool bar = mode_ == 2;
    PlaceHeader(2, GetColumnX(3), w, bar ? nullptr : u"UI.Game.Text.Table", &PlayerList::OnTableClick);
    if (ui::GfxButton* table = Header(2))
        table->SetEnabled(!bar);
    V4 b = GetBorder();
    // A top border one item high leaves room for the headers above the rows.
    b.y = GetItemHeight();
    SetBorder(b);
}

// Only the headers follow at once; the rows keep what they show until the next rebuild reads
// mode_.
void PlayerList::SetMode(int32_t mode)
{
    mode_ = mode;
    LayoutHeaders();
}

void PlayerList::SelectColumn(int32_t column)
{
    // Choosing the current column again does nothing; it does not reverse the order.
    if (sortColumn_ == column)
        return;
    sortColumn_ = column;
    Rebuild();
}

void PlayerList::SortByName() { SelectColumn(0); }
void PlayerList::SortByRanking() { SelectColumn(1); }
void PlayerList::SortByTable() { SelectColumn(2); }

void PlayerList::RunOneUpdate()
{
    // Not a frame's walk: the list is not taken as shown by it.
    ui::EventList ignored;
    GfxList::Update(ignored);
}

bool PlayerList::ShownWithAncestors()
{
    // One hidden ancestor is enough to hide the list. A list without a parent is judged by its own
    // flag alone.
    for (ui::Window* w = this; w; w = w->GetParent())
        if (!w->IsVisible())
            return false;
    return true;
}

void PlayerList::Update(ui::EventList& list)
{
    // Keeps the list alive to the end, so that shownSinceRebuild_ can still be written if a
    // reaction during the walk removes the list from its window.
    x::H<PlayerList> keep(this);
    const bool shown = ShownWithAncestors();
    // The walk that follows places the rebuilt rows on the screen.
    if (shown && stale_)
        RebuildRows();
    GfxList::Update(list);
    // Set after the walk because RebuildRows clears it; from here the next refresh may rebuild at
    // once.
    if (shown)
        shownSinceRebuild_ = true;
}

void PlayerList::Render(int32_t pass)
{
    // shownSinceRebuild_ stays false after this rebuild, so a further refresh before the next
    // Update only marks the list.
    if (stale_ && ShownWithAncestors())
        RebuildRows();
    GfxList::Render(pass);
}

void PlayerList::Rebuild() { RebuildRows(); }

void PlayerList::RebuildRows()
{
    // Both flags are cleared before any work. A refresh that arrives during the rebuild then finds
    // shownSinceRebuild_ false and marks the list stale instead of entering this method again, and
    // the mark is not wiped at the end.
    stale_ = false;
    shownSinceRebuild_ = false;
    const ScrollState saved = GetScrollState();
    // A row that would show the same player again is kept rather than made anew: making
    // and dropping rows is most of a rebuild, and a change of the player data touches few.
    std::vector<x::H<PlayerListNode>> shown;
    if (client) {
        for (const x::H<ui::Window>& entry : client->childs) {
            auto* row = x::DynamicCast<PlayerListNode>(entry.GetPtr());
            if (row && row->GetSourceName())
                shown.emplace_back(row);
        }
    }
    std::vector<x::H<Node>> rows;
    std::vector<const PlayerInfo*> fresh;   // the record of each row made anew, null for a kept one
    float width = 0;
    if (Game* game = GetGame()) {
        ui::GfxButton* nameHeader = Header(0);
        // The name gets its header's width less one item height: a header of 200 with items of 20
        // leaves 180.
        width = (nameHeader ? nameHeader->size.GetValue().x : 0) - GetItemHeight();
        // Mostly the rows keep their places; the others are found by name.
        std::unordered_multimap<std::u16string_view, size_t> byName;
        bool indexed = false;
        auto take = [&](const PlayerInfo& record, size_t at) -> x::H<PlayerListNode> {
            // The row at the same position is tried first, so an unchanged list never builds the
            // name index.
            if (at < shown.size() && shown[at] && shown[at]->Shows(record, mode_, width))
                return std::move(shown[at]);
            if (!indexed) {
                indexed = true;
                for (size_t i = 0; i < shown.size(); ++i)
                    if (shown[i])
                        byName.emplace(*shown[i]->GetSourceName(), i);
            }
            // Several rows may bear the same name, and some may have been taken since the index
            // was built, so each candidate's slot is tested before Shows is asked.
            auto [first, last] = byName.equal_range(record.name);
            for (auto it = first; it != last; ++it)
                if (shown[it->second] && shown[it->second]->Shows(record, mode_, width))
                    return std::move(shown[it->second]);
            return nullptr;
        };
        const std::vector<PlayerInfo*> records = game->GetPlayers(Filter(), OrderOf(sortColumn_));
        rows.reserve(records.size());
        fresh.reserve(records.size());
        for (const PlayerInfo* record : records) {
            // Records beyond kMaxListRows are left out: of 800, the first 500 in the chosen order
            // get rows.
            if (rows.size() >= kMaxListRows)
                break;
            x::H<PlayerListNode> row = take(*record, rows.size());
            const bool made = !row;
            if (made)
                row = NewRow();
            // Without a row template the list ends with the rows it has so far.
            if (!row)
                break;
            rows.emplace_back(row.GetPtr());
            // Pushed in step with `rows`, so that fresh[i] always belongs to rows[i].
            fresh.push_back(made ? record : nullptr);
        }
    }
    // The rows no record wanted leave the list here and go with `shown`.
    ReplaceNodes(rows);
    // Kept rows are skipped, as they already show their record. The pointers in `fresh` are read
    // after ReplaceNodes, so the controller's records have to outlive that call.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!fresh[i])
            continue;
        auto* row = static_cast<PlayerListNode*>(rows[i].GetPtr());
        row->SetPlayer(*fresh[i], mode_, width);
        // Must follow SetPlayer, which forgets the source; without it the row could not be kept at
        // the next rebuild.
        row->RememberSource(*fresh[i], mode_, width);
    }
    shown.clear();
    PlaceRows();
    // The scroll state saved at the start goes back last, once the new rows have been placed.
    SetScrollState(saved);
}

std::u16string PlayerList::GetSelectedName() const
{
    const auto* row = x::DynamicCast<PlayerListNode>(GetItem(GetSelectedItem()));
    const ui::GfxLabel* name = row ? row->GetNameLabel() : nullptr;
    return name ? name->text.str : std::u16string();
}

void PlayerList::RefreshLists(bool modeOnly, int32_t mode)
{
    ForEachList([&](PlayerList& list) {
        if (modeOnly && list.mode_ != mode)
            return;
        // Of two refreshes within one frame, the first rebuilds and clears the flag, and the
        // second only sets stale_ for the next Update.
        if (list.shownSinceRebuild_)
            list.Rebuild();
        else
            list.stale_ = true;
    });
}

void PlayerList::RebuildStaleIn(const ui::Window* window)
{
    if (!window)
        return;
    ForEachList([&](PlayerList& list) {
        if (list.stale_ && (&list == window || list.HasAncestor(window)))
            list.Rebuild();
    });
}

void PlayerList::ForEachList(const std::function<void(PlayerList&)>& visit)
{
    // A rebuild may run a reaction that opens or closes a list: walk a copy and skip the
    // lists that went meanwhile.
    const std::vector<PlayerList*> lists = Registry();
    for (PlayerList* list : lists) {
        const std::vector<PlayerList*>& now = Registry();
        // Only the address is compared; the pointer is not followed until the list is known to be
        // alive.
        if (std::find(now.begin(), now.end(), list) == now.end())
            continue;
        x::H<PlayerList> keep(list);
        visit(*keep);
    }
}

PlayerList* PlayerList::Create(ui::Window* parent, int32_t childId, int32_t mode)
{
    if (!parent)
        return nullptr;
    const int32_t at = parent->IndexOfChildById(childId);
    ui::Window* placeholder = at < 0 ? nullptr : parent->GetChild(at);
    if (!placeholder) {
        zo::ProgramLog(u"^1" + std::u16string(kLayout) + u": no window " + x::IntToStr(childId) +
                           u" to put the player list in\n",
                       false);
        return nullptr;
    }
    x::H<ui::Window> loaded = ui::LoadLayout(kLayout);
    x::H<PlayerList> list(x::DynamicCast<PlayerList>(loaded.GetPtr()));
    if (!list) {
        zo::ProgramLog(u"^1" + std::u16string(kLayout) + u": its root is no player list\n", false);
        return nullptr;
    }
    // Matches the initial sort column 0, the name.
    if (ui::GfxButton* first = list->Header(0))
        first->pressed = true;
    // SetChildAt takes the placeholder out of the parent, yet its position and size are still read
    // below, so it is held here.
    const x::H<ui::Window> old(placeholder);
    list->id = childId;
    parent->SetChildAt(list.GetPtr(), at);
    list->SetPos(old->GetPos(), old->parentRelative);
    list->SetSize(old->size.GetValue());
    list->UpdateScreenPositions();
    list->SetMode(mode);
    list->RunOneUpdate();
    // The parent's child list keeps the new list alive once the local handles are gone; the caller
    // gets a plain pointer and does not own it.
    return list.GetPtr();
}

// Does nothing when the child is missing or is not a PlayerList. The rows are not refilled here.
void PlayerList::SetListMode(ui::Window* window, int32_t childId, int32_t mode)
{
    auto* list = window ? x::DynamicCast<PlayerList>(window->FindChild(childId)) : nullptr;
    if (!list)
        return;
    list->SetMode(mode);
    list->RunOneUpdate();
}

// --- BuddyList ----------------------------------------------------------------------------

void BuddyList::DescribeClass(x::StdClass& cls) { cls.Register(u"BuddyList", &x::NewObject<BuddyList>); }

BuddyList::BuddyList() = default;

// The copy shares the row template with its source, and the base copy constructor puts it in the
// registry.
BuddyList::BuddyList(const BuddyList& other)
    : x::ImplementType<BuddyList, PlayerList>(other), rowTemplate_(other.rowTemplate_)
{
}

x::H<PlayerListNode> BuddyList::NewRow()
{
    static x::WH<ui::Window> kept;
    // kRowLayout means this class's own constant, not the one in PlayerList. Such constants are
    // not virtual, so each list kind overrides NewRow to load its own file.
    if (!rowTemplate_)
        rowTemplate_ = KeptRowTemplate(kept, kRowLayout);
    return CloneRow(rowTemplate_.GetPtr());
}

// RegPlayersList shares this body: its RankingKey makes column 1 give 6 where a BuddyList gives 5.
int32_t BuddyList::OrderOf(int32_t column) const
{
    switch (column) {
    case 1: return RankingKey();
    case 2: return 1;
    default: return 0;
    }
}

void BuddyList::LayoutHeaders()
{
    const float w = size.GetValue().x;
    // The handlers are protected in PlayerList, so C++ wants them named through this class, though
    // the pointer still has the type PlaceHeader expects.
    PlaceHeader(0, 0, GetColumnX(2), u"UI.Game.Text.Name", &BuddyList::OnNameClick);
    // Virtual, so a derived list can put its own caption on header 1 and keep the rest of the
    // layout.
    LayoutExtraHeader();
    PlaceHeader(2, GetColumnX(3), GetColumnX(4), u"UI.Game.Text.Ranking", &BuddyList::OnRankingClick);
    PlaceHeader(3, GetColumnX(4), w, u"UI.Game.Text.Table", &BuddyList::OnTableClick);
    V4 b = GetBorder();
    b.y = GetItemHeight();
    SetBorder(b);
}

void BuddyList::LayoutExtraHeader()
{
    PlaceHeader(1, GetColumnX(2), GetColumnX(3), u"UI.Game.Text.Club", &BuddyList::OnRankingClick);
}

// --- RegPlayersList -----------------------------------------------------------------------

void RegPlayersList::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"RegPlayersList", &x::NewObject<RegPlayersList>);
}

RegPlayersList::RegPlayersList() = default;

RegPlayersList::RegPlayersList(const RegPlayersList& other)
    : x::ImplementType<RegPlayersList, BuddyList>(other), regRowTemplate_(other.regRowTemplate_)
{
}

x::H<PlayerListNode> RegPlayersList::NewRow()
{
    // A separate static from the one in BuddyList::NewRow, because the two kinds use different row
    // files.
    static x::WH<ui::Window> kept;
    if (!regRowTemplate_)
        regRowTemplate_ = KeptRowTemplate(kept, kRowLayout);
    return CloneRow(regRowTemplate_.GetPtr());
}

void RegPlayersList::LayoutExtraHeader()
{
    PlaceHeader(1, GetColumnX(2), GetColumnX(3), u"UI.Game.Text.Team", &RegPlayersList::OnRankingClick);
}

} // namespace g

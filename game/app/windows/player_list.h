#pragma once
#include "game/app/controller/game_records.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxImage.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxList.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace g {

// One row of a player list: the membership icon, the name coloured by rating class, and
// the club, team, ranking, status icon and table columns. Each row kind keeps its
// children at its own positions; a role at -1 is absent from that kind.
class PlayerListNode : public x::ImplementType<PlayerListNode, ui::GfxList::Node> {
public:
    enum Role : int32_t { kIcon, kName, kClub, kTeam, kRanking, kStatus, kTable, kRoleCount };

    static void DescribeClass(x::StdClass& cls);

    PlayerListNode();
    PlayerListNode(const PlayerListNode& other);

    Window* Clone() const override { return MakeClone(*this); }
    bool OnContextPress(ui::EventList& list, bool byMouse) override;

    // Fills the row from the record as the list's mode shows it; width bounds the name.
    virtual void SetPlayer(const PlayerInfo& record, int32_t mode, float width);
    // A list remembers what it filled the row from, so that a rebuild keeps a row that
    // would show the same again instead of making it anew. SetPlayer forgets it.
    void RememberSource(const PlayerInfo& record, int32_t mode, float width);
    bool Shows(const PlayerInfo& record, int32_t mode, float width) const;
    // The remembered record's name; null when there is none.
    const std::u16string* GetSourceName() const { return source_ ? &source_->name : nullptr; }

    ui::GfxImage* GetMembershipIcon() const { return RoleAs<ui::GfxImage>(kIcon); }
    ui::GfxLabel* GetNameLabel() const { return RoleAs<ui::GfxLabel>(kName); }
    ui::GfxLabel* GetClubLabel() const { return RoleAs<ui::GfxLabel>(kClub); }
    ui::GfxLabel* GetTeamLabel() const { return RoleAs<ui::GfxLabel>(kTeam); }
    ui::GfxLabel* GetRankingLabel() const { return RoleAs<ui::GfxLabel>(kRanking); }
    ui::GfxImage* GetStatusIcon() const { return RoleAs<ui::GfxImage>(kStatus); }
    ui::GfxLabel* GetTableLabel() const { return RoleAs<ui::GfxLabel>(kTable); }

    // The rating class: bits 0, 1 and 2 are the red, green and blue of the name.
    static int32_t RatingClass(int32_t rating, bool visitor);
    // The name cut to what fits the width at the label's scale, "..." marking the cut.
    static std::u16string FitName(const ui::GfxLabel& label, const std::u16string& name, float width);

protected:
    template <class T>
    T* RoleAs(Role role) const
    {
        const int32_t at = roles_[size_t(role)];
        return at < 0 ? nullptr : x::DynamicCast<T>(GetChild(at));
    }

    std::array<int32_t, kRoleCount> roles_;

private:
    // Everything SetPlayer reads: the record's shown fields, the mode and width, and
    // what it asks of the controller.
    struct Source {
        std::u16string name, club, team;
        int32_t playerType = 0, rating = 0, ranking = 0, table = 0;
        uint8_t smallValue = 0;
        int32_t mode = 0;
        float width = 0;
        const void* game = nullptr;
        bool clubRanking = false;
        bool ownClub = false;
    };
    std::optional<Source> source_;
};

class BuddyListNode : public x::ImplementType<BuddyListNode, PlayerListNode> {
public:
    static void DescribeClass(x::StdClass& cls);
    BuddyListNode();
    BuddyListNode(const BuddyListNode& other);
    Window* Clone() const override { return MakeClone(*this); }
};

class RegPlayersNode : public x::ImplementType<RegPlayersNode, BuddyListNode> {
public:
    static void DescribeClass(x::StdClass& cls);
    RegPlayersNode();
    RegPlayersNode(const RegPlayersNode& other);
    Window* Clone() const override { return MakeClone(*this); }
};

// Every row is a window of its own; a list longer than this is scrolled past reading, and
// its rows would cost the memory the server chose.
constexpr size_t kMaxListRows = 500;

// A list of players rebuilt from the controller's records: the players of the club or
// of a query, by mode. Its own children are the header buttons over the columns; the
// rows start below them. Every list lives in a process-wide registry from construction
// to destruction, so that a change of the player data reaches every open list and a
// list that is gone is never touched.
class PlayerList : public x::ImplementType<PlayerList, ui::GfxList> {
public:
    static constexpr char16_t kLayout[] = u"ui\\PlayerList.xml";
    static constexpr char16_t kRowLayout[] = u"ui\\menu\\MenuClub_PlayerNode.xml";

    static void DescribeClass(x::StdClass& cls);

    PlayerList();
    PlayerList(const PlayerList& other);
    ~PlayerList() override;

    Window* Clone() const override { return MakeClone(*this); }
    void OnLoaded() override;
    void SetSize(const V2& value) override;
    // A refresh that found the list out of sight is made good here: before the rows' walk,
    // or before they are drawn when a list comes into sight after its frame's walk.
    void Update(ui::EventList& list) override;
    void Render(int32_t pass) override;

    virtual void Rebuild();
    virtual void LayoutHeaders();
    // A new row: a copy of the row template, null without one.
    virtual x::H<PlayerListNode> NewRow();
    virtual void SetMode(int32_t mode);
    virtual void SortByName();
    virtual void SortByRanking();
    virtual void SortByTable();
    // What the controller is asked for: the kind of players and their order.
    virtual int32_t Filter() const;
    virtual int32_t OrderOf(int32_t column) const;

    int32_t GetMode() const { return mode_; }
    int32_t GetSortColumn() const { return sortColumn_; }
    // The name label's text of the selected row; empty without a selection.
    std::u16string GetSelectedName() const;

    // Rebuilds every list, or with modeOnly those of that mode. A list that no frame has
    // shown since its last rebuild (a closed dialog, another screen's list, a second
    // refresh within one frame) is only marked and rebuilt when a frame next shows it: a
    // burst of player messages costs each list on the screen one rebuild a frame.
    static void RefreshLists(bool modeOnly, int32_t mode);
    // Whether a refresh is waiting for the list's next frame.
    bool IsStale() const { return stale_; }
    // The lists in the window's tree that a refresh is waiting for, rebuilt at once: a
    // dialog that opens shows its players as they are.
    static void RebuildStaleIn(const ui::Window* window);
    // A new list from the layout in place of the parent's child with that id; null when
    // the layout or the child is missing.
    static PlayerList* Create(ui::Window* parent, int32_t childId, int32_t mode);
    static void SetListMode(ui::Window* window, int32_t childId, int32_t mode);
    static size_t GetListCount();

protected:
    ui::GfxButton* Header(int32_t index) const { return x::DynamicCast<ui::GfxButton>(GetChild(index)); }
    // Places header i over [left, right) with the caption key (none: empty) and the click.
    void PlaceHeader(int32_t index, float left, float right, const char16_t* key,
                     void (PlayerList::*click)(ui::Button*));
    void SelectColumn(int32_t column);
    void RunOneUpdate();
    void OnNameClick(ui::Button*) { SortByName(); }
    void OnRankingClick(ui::Button*) { SortByRanking(); }
    void OnTableClick(ui::Button*) { SortByTable(); }

    int32_t mode_ = 0;
    int32_t sortColumn_ = 0;

private:
    void RebuildRows();
    bool ShownWithAncestors();
    // Every list alive, each held while it is visited.
    static void ForEachList(const std::function<void(PlayerList&)>& visit);

    bool shownSinceRebuild_ = false;
    bool stale_ = false;
};

// The player's buddies, with a club column.
class BuddyList : public x::ImplementType<BuddyList, PlayerList> {
public:
    static constexpr char16_t kRowLayout[] = u"ui\\menu\\MenuClub_BuddyNode.xml";

    static void DescribeClass(x::StdClass& cls);

    BuddyList();
    BuddyList(const BuddyList& other);

    Window* Clone() const override { return MakeClone(*this); }
    void LayoutHeaders() override;
    x::H<PlayerListNode> NewRow() override;
    int32_t Filter() const override { return 5; }
    int32_t OrderOf(int32_t column) const override;
    // The order of the ranking column and the header between name and ranking.
    virtual int32_t RankingKey() const { return 5; }
    virtual void LayoutExtraHeader();

protected:
    x::H<ui::Window> rowTemplate_;
};

// The players registered for a tournament, with a team column.
class RegPlayersList : public x::ImplementType<RegPlayersList, BuddyList> {
public:
    static constexpr char16_t kRowLayout[] = u"ui\\menu\\MenuClub_RegPlayersNode.xml";

    static void DescribeClass(x::StdClass& cls);

    RegPlayersList();
    RegPlayersList(const RegPlayersList& other);

    Window* Clone() const override { return MakeClone(*this); }
    x::H<PlayerListNode> NewRow() override;
    int32_t Filter() const override { return 8; }
    int32_t RankingKey() const override { return 6; }
    void LayoutExtraHeader() override;

protected:
    x::H<ui::Window> regRowTemplate_;
};

// The picture of a player type's membership (1 visitor to 4 chairman); null for another.
const char16_t* MembershipIcon(int32_t playerType);

} // namespace g

#pragma once
#include "game/app/club/club_sub_state.h"
#include "ui/uiGfxImage.h"
#include "ui/uiGfxList.h"

#include <cstdint>

namespace ui {
class Button;
class GfxButton;
class GfxLabel;
}

namespace g {

class ClubState;
class GameInfo;
class WndPlayerName;

// The seats of a table row: a name window and a Join button for each of the four seats
// (seat k at children 2k and 2k + 1, team k div 2, player k mod 2), then the options,
// the "versus" and the spectators labels. One against one uses seats 0 and 2.
class TablesNode_Info : public x::ImplementType<TablesNode_Info, ui::GfxImage> {
public:
    static constexpr char16_t kNameLayout[] = u"ui\\WndPlayerName.xml";
    static constexpr int32_t kSeats = 4;
    static constexpr int32_t kOptions = 8;
    static constexpr int32_t kVersus = 9;
    static constexpr int32_t kSpectators = 10;

    static void DescribeClass(x::StdClass& cls);

    TablesNode_Info() = default;
    TablesNode_Info(const TablesNode_Info& other);

    Window* Clone() const override { return MakeClone(*this); }
    void OnLoaded() override;
    void SetSize(const V2& value) override;

    // 1 or 2 players a side; any other number changes nothing.
    void SetPlayersCount(int32_t count);
    int32_t GetPlayersCount() const { return playersCount_; }
    bool SeatInUse(int32_t seat) const { return seat % 2 == 0 || playersCount_ == 2; }

    WndPlayerName* GetName(int32_t seat) const;
    ui::GfxButton* GetJoin(int32_t seat) const;
    ui::GfxLabel* GetLabel(int32_t child) const;

    float playerNameWidth = 70;

private:
    int32_t playersCount_ = 1;
};

// One table of the club: its colour with the game type's icon, its number, Watch, and the
// seats. The buttons are the row's own after a load and after a copy.
class TablesNode : public x::ImplementType<TablesNode, ui::GfxList::Node> {
public:
    static constexpr int32_t kColour = 0;
    static constexpr int32_t kNumber = 1;
    static constexpr int32_t kWatch = 2;
    static constexpr int32_t kInfo = 3;

    static void DescribeClass(x::StdClass& cls);

    TablesNode() = default;
    TablesNode(const TablesNode& other);

    Window* Clone() const override { return MakeClone(*this); }
    void OnLoaded() override;
    void OnCloned() override;
    bool SetFocus() override;
    void SetSize(const V2& value) override;

    using Node::Update;
    // Shows the controller's table of the row's index; nothing without one.
    void Update();

    ClubState* owner = nullptr;
    int32_t table = -1;

    TablesNode_Info* GetInfo() const;
    ui::GfxButton* GetWatch() const;

private:
    void ConnectButtons();
    void OnJoin(ui::Button* button);
    void OnWatch(ui::Button* button);
    void OnButtonPress(ui::Window* button);
    void ShowAccess(const GameInfo& table);
    void ShowSeats(const GameInfo& table);
};

// The club's tables with a Join for every free seat and a Watch, beside the players of
// the club; the rows are made anew whenever a table list arrives.
class ClubSubState_Tables : public x::ImplementType<ClubSubState_Tables, ClubSubState> {
public:
    static constexpr char16_t kLayout[] = u"ui\\menu\\MenuClub_Tables.xml";
    static constexpr char16_t kRowLayout[] = u"ui\\menu\\MenuClub_TablesNode.xml";
    static constexpr int32_t kTableList = 201;
    static constexpr int32_t kPlayerList = 202;
    static constexpr int32_t kRefresh = 5;
    // The list modes of the club's players beside the tables.
    static constexpr int32_t kPlayersMode = 1;
    // More tables than a club has; every row is a dozen windows, so a list from the
    // server is cut here.
    static constexpr size_t kMaxRows = 256;

    static void DescribeClass(x::StdClass& cls);

    ClubSubState_Tables();
    ClubSubState_Tables(const ClubSubState_Tables& other);

    Window* Clone() const override { return MakeClone(*this); }
    void RequestData() override;
    void ShowData() override;

    ui::GfxList* GetTableList() const;
    TablesNode* GetRowTemplate() const { return rowTemplate_.GetPtr(); }
    void SetRowTemplate(TablesNode* row) { rowTemplate_ = row; }

private:
    x::H<TablesNode> NewRow() const;

    x::H<TablesNode> rowTemplate_;
};

// The tables screen of a club, its parent set; null when its layout holds another class.
x::H<ClubSubState> BuildTablesSubState(ClubState* parent);

// The request to watch a table's game.
void SendObserveGame(int32_t table);

} // namespace g

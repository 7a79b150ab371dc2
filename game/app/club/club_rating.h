#pragma once
#include "game/app/club/club_sub_state.h"
#include "game/protocol/msg_players.h"
#include "ui/uiGfxList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui {
class GfxComboBox;
class GfxLabel;
}

namespace g {

// One row of a ranking list: its first two children are the labels of the name and of
// the value.
class RatingListNode : public x::ImplementType<RatingListNode, ui::GfxList::Node> {
public:
    static void DescribeClass(x::StdClass& cls);

    RatingListNode() = default;
    RatingListNode(const RatingListNode& other) = default;

    Window* Clone() const override { return MakeClone(*this); }
};

// A ranking list: its first three children are labels (the title, the name column's
// header and the value column's header), which it lays out over its top two item
// heights whenever its kind or its size changes; the rows start below them.
class RatingList : public x::ImplementType<RatingList, ui::GfxList> {
public:
    enum Kind : int32_t { kNone = 0, kClubLeaders = 1, kTournamentLeaders = 2, kBestBreaks = 3 };

    static void DescribeClass(x::StdClass& cls);

    RatingList() = default;
    RatingList(const RatingList& other) = default;

    Window* Clone() const override { return MakeClone(*this); }
    void SetSize(const V2& value) override;

    // The headers' places, sizes and texts for the kind, and the border under them.
    void UpdateUI();

    int32_t GetKind() const { return kind_; }
    void SetKind(int32_t kind) { kind_ = kind; }
    // The child at the index when it is a label; null otherwise.
    ui::GfxLabel* GetHeader(int32_t index) const;

private:
    int32_t kind_ = kNone;
};

// The club's ranking board: the club's leaders by rating (401), the tournament leaders
// with their places (402) and the best breaks (403) in the variant that choice box 404
// selects. The server's top ten is asked for at every visit and on Refresh; switching
// the variant refills 403 from what the controller holds, without asking again.
class ClubSubState_Rating : public x::ImplementType<ClubSubState_Rating, ClubSubState> {
public:
    static constexpr char16_t kLayout[] = u"ui\\menu\\MenuClub_Rating.xml";
    static constexpr char16_t kRowLayout[] = u"ui\\menu\\MenuClub_RatingNode.xml";
    static constexpr int32_t kClubLeadersId = 401;
    static constexpr int32_t kTournamentLeadersId = 402;
    static constexpr int32_t kBestBreaksId = 403;
    static constexpr int32_t kBreaksChoiceId = 404;

    static void DescribeClass(x::StdClass& cls);
    // The board from its layout, its lists given their kinds and laid out; null for a
    // layout of another class.
    static x::H<ClubSubState_Rating> Build();

    ClubSubState_Rating() = default;
    ClubSubState_Rating(const ClubSubState_Rating& other) = default;

    Window* Clone() const override { return MakeClone(*this); }
    void UpdateSelf(ui::EventList& list) override;
    void OnEnter() override;
    void RequestData() override;
    void ShowData() override;

    RatingList* GetList(int32_t id);
    ui::GfxComboBox* GetBreaksChoice();

    // "1st", "2nd", "3rd", then the number and "th".
    static std::u16string PlaceText(int32_t place);
    // The place of each entry: equal values share one, the next different value takes
    // the next place.
    static std::vector<int32_t> Places(const std::vector<snMsg::Top10Entry>& entries);

private:
    x::H<ui::GfxList::Node> NewRow();
    void Fill(int32_t id, const std::vector<snMsg::Top10Entry>& entries, bool places);

    x::H<ui::GfxList::Node> rowTemplate_;
    bool rowRefused_ = false;   // the row layout failed once; it is not read again
    int32_t lastBreaksChoice_ = -1;
};

} // namespace g

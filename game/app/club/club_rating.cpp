/*
 * Fills the three ranking lists of the club's board from the top-ten columns the controller holds.
 * Build loads the panel and gives each list its kind, which decides the captions that UpdateUI
 * writes. ShowData then passes one column to each list through Fill, which makes its rows by
 * cloning a single row template. UpdateSelf watches the breaks choice and calls ShowData when it
 * changes, so both a server answer and a new choice end in the same refill.
 */
#include "game/app/club/club_rating.h"

#include "base/xStr.h"
#include "engine/frame/zoProgram.h"
#include "game/app/controller/game.h"
#include "game/app/screens/state_club.h"
#include "ui/uiGfxComboBox.h"
#include "ui/uiGfxLabel.h"

namespace g {

namespace {

// The controller's top-ten lists by column: 0 the club's leaders, 1 the tournament
// leaders, 2 and 3 the two variants of the best breaks.
constexpr int32_t kRatingClubColumn = 0;
constexpr int32_t kRatingTournamentColumn = 1;
constexpr int32_t kRatingBreaksColumn = 2;
constexpr int32_t kRatingOtherBreaksColumn = 3;

struct RatingListKind {
    int32_t id;
    int32_t kind;
};
// Build walks this table to give the lists their kinds. A further kind also needs a case in both
// key functions below, or its title and value header stay empty.
const RatingListKind kRatingListKinds[] = {
    {ClubSubState_Rating::kClubLeadersId, RatingList::kClubLeaders},
    {ClubSubState_Rating::kTournamentLeadersId, RatingList::kTournamentLeaders},
    {ClubSubState_Rating::kBestBreaksId, RatingList::kBestBreaks},
};

// Null for an unknown kind, kNone included; RatingText turns that into an empty caption.
const char16_t* RatingTitleKey(int32_t kind)
{
    switch (kind) {
    case RatingList::kClubLeaders:
        return u"UI.Menu.Club.Rating.TextClubLeaders";
    case RatingList::kTournamentLeaders:
        return u"UI.Menu.Club.Rating.TextTrmntLeaders";
    case RatingList::kBestBreaks:
        return u"UI.Menu.Club.Rating.TextBestBreaks";
    default:
        return nullptr;
    }
}

const char16_t* RatingValueKey(int32_t kind)
{
    switch (kind) {
    case RatingList::kClubLeaders:
    case RatingList::kTournamentLeaders:
        return u"UI.Menu.Club.Rating.TextRating";
    case RatingList::kBestBreaks:
        return u"UI.Menu.Club.Rating.TextBreak";
    default:
        return nullptr;
    }
}

std::u16string RatingText(const char16_t* key) { return key ? Lookup(key) : std::u16string(); }

void LogRatingLayoutError(const std::u16string& text) { zo::ProgramLog(u"^1" + text + u"\n", false); }

} // namespace

// --- RatingListNode ----------------------------------------------------------------------

void RatingListNode::DescribeClass(x::StdClass& cls) { cls.Register(u"RatingListNode", &x::NewObject<RatingListNode>); }

// --- RatingList ----------------------------------------------------------------------------

void RatingList::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"RatingList", &x::NewObject<RatingList>);
    cls.AddMethod(new x::StdClassMethod<void, void>(u"UpdateUI", u"", u"", &RatingList::UpdateUI));
}

// The base call comes first because UpdateUI computes the header places from the stored size.
void RatingList::SetSize(const V2& value)
{
    GfxList::SetSize(value);
    UpdateUI();
}

ui::GfxLabel* RatingList::GetHeader(int32_t index) const
{
    return index >= 0 && index < GetChildCount() ? x::DynamicCast<ui::GfxLabel>(GetChild(index)) : nullptr;
}

// Splits the width in halves and uses the item height as the line height. With a width of 300 and
// items 20 high, the name header stands at (0, 20) and the value header at (150, 20), each 150 by
// 20. A header that is missing or is no label is skipped without moving the others.
void RatingList::UpdateUI()
{
    const float w = size.GetValue().x;
    const float h = GetItemHeight();
    if (ui::GfxLabel* title = GetHeader(0))
        title->SetText(RatingText(RatingTitleKey(kind_)));
    if (ui::GfxLabel* name = GetHeader(1)) {
        name->SetPos({0, h}, true);
        name->SetSize({w / 2, h});
        name->SetText(Lookup(u"UI.Menu.Club.Rating.TextName"));
    }
    if (ui::GfxLabel* value = GetHeader(2)) {
        value->SetPos({w / 2, h}, true);
        value->SetSize({w / 2, h});
        value->SetText(RatingText(RatingValueKey(kind_)));
    }
    // Two item heights stay free at the top, one for the title and one for the column headers: 40
    // for items 20 high.
    SetBorder({0, 2 * h, 0, 0});
}

// --- ClubSubState_Rating -------------------------------------------------------------------

void ClubSubState_Rating::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ClubSubState_Rating", &x::NewObject<ClubSubState_Rating>);
}

x::H<ClubSubState_Rating> ClubSubState_Rating::Build()
{
    x::H<ClubSubState_Rating> board =
        LoadPanel<ClubSubState_Rating>(kLayout, u"UI.Menu.Club.Rating.TextTitle", u"UI.Menu.Club.Rating.BtnRefresh");
    if (!board)
        return board;
    for (const RatingListKind& k : kRatingListKinds) {
        RatingList* list = board->GetList(k.id);
        if (!list) {
            // The board stands without it: that list's data are not shown.
            LogRatingLayoutError(std::u16string(kLayout) + u": no ranking list " + x::IntToStr(k.id));
            continue;
        }
        // The kind must be set before UpdateUI, which picks the title and the value header by it.
        list->SetKind(k.kind);
        list->UpdateUI();
    }
    return board;
}

RatingList* ClubSubState_Rating::GetList(int32_t id) { return x::DynamicCast<RatingList>(FindChild(id)); }

ui::GfxComboBox* ClubSubState_Rating::GetBreaksChoice()
{
    return x::DynamicCast<ui::GfxComboBox>(FindChild(kBreaksChoiceId));
}

// Finds a new choice by comparing the selection with the last one seen at every update. The
// remembered value starts at -1, so the first real selection counts as a change too and fills the
// lists.
void ClubSubState_Rating::UpdateSelf(ui::EventList& list)
{
    ClubSubState::UpdateSelf(list);
    ui::GfxComboBox* choice = GetBreaksChoice();
    if (!choice)
        return;
    const int32_t selected = choice->GetSelectedItem();
    if (selected != lastBreaksChoice_) {
        lastBreaksChoice_ = selected;
        ShowData();
    }
}

// The base call takes the focus and sends the request; the choice then goes back to its first
// item. If that changes the selection, the next UpdateSelf notices it and refills the lists from
// the data already held.
void ClubSubState_Rating::OnEnter()
{
    ClubSubState::OnEnter();
    if (ui::GfxComboBox* choice = GetBreaksChoice())
        choice->SetSelectedItem(0);
}

void ClubSubState_Rating::RequestData()
{
    if (parent_ && parent_->HasGame())
        parent_->GetGame().SendTop10Request();
}

std::u16string ClubSubState_Rating::PlaceText(int32_t place)
{
    switch (place) {
    case 1:
        return u"1st";
    case 2:
        return u"2nd";
    case 3:
        return u"3rd";
    default:
        return x::IntToStr(place) + u"th";
    }
}

// Compares each value with the one before it, so equal values must be neighbours to share a place.
// Values 50, 50, 40 give places 1, 1, 2: the place after a tie is not skipped.
std::vector<int32_t> ClubSubState_Rating::Places(const std::vector<snMsg::Top10Entry>& entries)
{
    // The first entry takes place 1 whatever its score: a sentinel score could be one
    // the server sends.
    std::vector<int32_t> places;
    int32_t place = 0, previous = 0;
    for (const snMsg::Top10Entry& e : entries) {
        if (places.empty() || e.value != previous) {
            previous = e.value;
            ++place;
        }
        places.push_back(place);
    }
    return places;
}

// The first successful call loads the layout and hands out the template itself; later calls hand
// out clones of it. A clone may therefore carry the texts of an earlier row, which is why Fill
// sets both labels anew in each row.
x::H<ui::GfxList::Node> ClubSubState_Rating::NewRow()
{
    if (rowTemplate_)
        return x::H<ui::GfxList::Node>(x::DynamicCast<ui::GfxList::Node>(rowTemplate_->Clone()));
    if (rowRefused_)
        return {};
    try {
        rowTemplate_ = x::LoadObject<ui::GfxList::Node>(kRowLayout);
    } catch (const x::Exception& e) {
        LogRatingLayoutError(std::u16string(kRowLayout) + u": " + e.GetText());
    }
    // A load that throws and a root of another class both end here with a null template. The flag
    // then makes later calls return null at once, without another load or log line.
    if (!rowTemplate_) {
        LogRatingLayoutError(std::u16string(kRowLayout) + u": its root is no list row; the ranking lists stay empty");
        rowRefused_ = true;
    }
    return rowTemplate_;
}

// Replaces the rows of one list; the second label shows the place when places is set, otherwise
// the value. The list is cleared before the first row is made, so without a usable row layout it
// ends up empty.
void ClubSubState_Rating::Fill(int32_t id, const std::vector<snMsg::Top10Entry>& entries, bool places)
{
    RatingList* list = GetList(id);
    if (!list)
        return;
    list->Clear();
    const std::vector<int32_t> placeOf = places ? Places(entries) : std::vector<int32_t>{};
    for (size_t i = 0; i < entries.size(); ++i) {
        x::H<ui::GfxList::Node> row = NewRow();
        if (!row)
            return;
        const std::u16string value = places ? PlaceText(placeOf[i]) : x::IntToStr(entries[i].value);
        const std::u16string texts[2] = {entries[i].name, value};
        // A row with fewer than two children shows what it has room for, and a child that is no
        // label is passed over.
        for (int32_t c = 0; c < 2 && c < row->GetChildCount(); ++c)
            if (auto* label = x::DynamicCast<ui::GfxLabel>(row->GetChild(c)))
                label->SetText(texts[c]);
        list->AddNode(row.GetPtr(), true);
    }
}

void ClubSubState_Rating::ShowData()
{
    if (!parent_ || !parent_->HasGame())
        return;
    Game& game = parent_->GetGame();
    Fill(kClubLeadersId, game.GetTop10(kRatingClubColumn), false);
    Fill(kTournamentLeadersId, game.GetTop10(kRatingTournamentColumn), true);
    ui::GfxComboBox* choice = GetBreaksChoice();
    // Item 1 selects the other variant. Any other selection, or a layout without the choice box,
    // falls back to column 2.
    const bool other = choice && choice->GetSelectedItem() == 1;
    Fill(kBestBreaksId, game.GetTop10(other ? kRatingOtherBreaksColumn : kRatingBreaksColumn), false);
}

} // namespace g

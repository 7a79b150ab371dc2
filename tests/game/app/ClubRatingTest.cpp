// The club's ranking board over the shipped layouts: the top ten as the reactions keep it
// fills the three lists, equal tournament scores share a place, an empty list empties
// its box, the best-breaks choice switches its list at once without asking the server,
// and a ranking list lays its headers out anew at every size.
#include "ReactionsFixture.h"

#include "game/app/club/club_rating.h"
#include "game/app/screens/state_club.h"
#include "game/protocol/msg_single.h"
#include "ui/uiGfxComboBox.h"
#include "ui/2d/zoFont.h"
#include "ui/uiGfxLabel.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifdef VK_CLIENT_DATA_DIR

// Named, so that its helpers meet no other suite's in a batch.
namespace clubrating {

using Strings = std::vector<std::string>;

// The four top-ten columns as the server sends them: column c of row r is entry 4 r + c.
struct TopTen {
    std::vector<std::pair<std::u16string, int32_t>> columns[4];
};

class ClubRating : public gametest::ReactionsFixture {
protected:
    void SetUp() override
    {
        ReactionsFixture::SetUp();
        if (HasFatalFailure())
            return;
        club = dynamic_cast<g::ClubState*>(game->GetState(g::kStateClub));
        ASSERT_NE(club, nullptr);
        board = x::DynamicCast<g::ClubSubState_Rating>(club->GetSubState(g::Mode_Ranking));
        ASSERT_NE(board, nullptr);
    }

    void Deliver(const TopTen& top)
    {
        auto m = Make<snMsg::Top10Message>();
        for (size_t c = 0; c < 4; ++c)
            for (size_t r = 0; r < top.columns[c].size() && r < 10; ++r)
                m->entries[4 * r + c] = {top.columns[c][r].first, top.columns[c][r].second};
        ReactionsFixture::Deliver(*m);
    }

    // Each row of the list as "name=value".
    Strings Rows(int32_t id)
    {
        Strings rows;
        g::RatingList* list = board->GetList(id);
        EXPECT_NE(list, nullptr);
        for (int32_t i = 0; list && i < list->GetItemCount(); ++i) {
            ui::GfxList::Node* row = list->GetItem(i);
            auto* name = x::DynamicCast<ui::GfxLabel>(row->GetChild(0));
            auto* value = x::DynamicCast<ui::GfxLabel>(row->GetChild(1));
            EXPECT_TRUE(name && value) << "row " << i;
            if (name && value)
                rows.push_back(test::Narrow(name->text.str) + "=" + test::Narrow(value->text.str));
        }
        return rows;
    }

    size_t TopTenRequests() const
    {
        size_t n = 0;
        for (const auto& s : front->sent)
            n += s.id == snMsg::Top10RequestMessage::kId;
        return n;
    }

    g::ClubState* club = nullptr;
    g::ClubSubState_Rating* board = nullptr;
};

TEST(ClubRatingPlaces, EqualScoresShareAPlaceAndTheNextScoreTakesTheNext)
{
    struct Case {
        const char* what;
        std::vector<int32_t> scores;
        std::vector<int32_t> places;
    } cases[] = {
        {"ties", {50, 50, 40, 40, 40, 10}, {1, 1, 2, 2, 2, 3}},
        {"all different", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"all equal", {7, 7, 7}, {1, 1, 1}},
        // A first score that happens to equal the start value is still first.
        {"first score -1", {-1, -1, 5}, {1, 1, 2}},
        {"first score 0", {0, 3}, {1, 2}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<snMsg::Top10Entry> entries;
        for (int32_t s : c.scores)
            entries.push_back({u"p", s});
        EXPECT_EQ(g::ClubSubState_Rating::Places(entries), c.places);
    }
    struct Text {
        int32_t place;
        const char16_t* text;
    } texts[] = {{1, u"1st"}, {2, u"2nd"}, {3, u"3rd"}, {4, u"4th"}, {10, u"10th"}};
    for (const Text& t : texts)
        EXPECT_EQ(g::ClubSubState_Rating::PlaceText(t.place), t.text) << t.place;
}

TEST_F(ClubRating, TheTopTenFillsTheListsWithValuesAndTournamentPlaces)
{
    TopTen top;
    top.columns[0] = {{u"Ann", 1520}, {u"Bob", 1480}};
    top.columns[1] = {{u"a", 50}, {u"b", 50}, {u"c", 40}, {u"d", 40}, {u"e", 40}, {u"f", 10}, {u"g", 5},
                      {u"h", 4},  {u"i", 3},  {u"j", 2}};
    top.columns[2] = {{u"Cy", 147}};
    top.columns[3] = {{u"Di", 135}, {u"Ed", 99}};
    Deliver(top);
    board->ShowData();
    EXPECT_EQ(Rows(g::ClubSubState_Rating::kClubLeadersId), (Strings{"Ann=1520", "Bob=1480"}));
    EXPECT_EQ(Rows(g::ClubSubState_Rating::kTournamentLeadersId),
              (Strings{"a=1st", "b=1st", "c=2nd", "d=2nd", "e=2nd", "f=3rd", "g=4th", "h=5th", "i=6th", "j=7th"}));
    EXPECT_EQ(Rows(g::ClubSubState_Rating::kBestBreaksId), (Strings{"Cy=147"}));

    // Ten different scores: the fourth shows "4th", the tenth "10th".
    for (int32_t r = 0; r < 10; ++r)
        top.columns[1][size_t(r)].second = 100 - r;
    Deliver(top);
    board->ShowData();
    const Strings places = Rows(g::ClubSubState_Rating::kTournamentLeadersId);
    ASSERT_EQ(places.size(), 10u);
    EXPECT_EQ(places[3], "d=4th");
    EXPECT_EQ(places[9], "j=10th");
}

TEST_F(ClubRating, AnEmptyTopTenEmptiesItsBox)
{
    TopTen top;
    top.columns[0] = {{u"Ann", 1520}};
    top.columns[1] = {{u"a", 50}};
    top.columns[2] = {{u"Cy", 147}};
    Deliver(top);
    board->ShowData();
    ASSERT_EQ(Rows(g::ClubSubState_Rating::kClubLeadersId).size(), 1u);

    // The club's leaders gone, the rest still there.
    top.columns[0].clear();
    Deliver(top);
    board->ShowData();
    EXPECT_TRUE(Rows(g::ClubSubState_Rating::kClubLeadersId).empty());
    EXPECT_EQ(Rows(g::ClubSubState_Rating::kTournamentLeadersId), (Strings{"a=1st"}));
    EXPECT_EQ(Rows(g::ClubSubState_Rating::kBestBreaksId), (Strings{"Cy=147"}));
}

TEST_F(ClubRating, TheBreaksChoiceRefillsItsListAtOnceWithoutARequest)
{
    TopTen top;
    top.columns[2] = {{u"Cy", 147}, {u"Al", 120}};
    top.columns[3] = {{u"Di", 135}};
    Deliver(top);
    game->SetState(g::kStateClub);
    Frame();
    front->sent.clear();
    // Arriving at the board asks for the top ten and starts at the first variant.
    club->ChangeMode(g::Mode_Ranking);
    EXPECT_EQ(TopTenRequests(), 1u);
    ui::GfxComboBox* choice = board->GetBreaksChoice();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetSelectedItem(), 0);
    Frame();
    EXPECT_EQ(Rows(g::ClubSubState_Rating::kBestBreaksId), (Strings{"Cy=147", "Al=120"}));

    front->sent.clear();
    choice->SetSelectedItem(1);
    Frame();
    EXPECT_EQ(Rows(g::ClubSubState_Rating::kBestBreaksId), (Strings{"Di=135"}));
    choice->SetSelectedItem(0);
    Frame();
    EXPECT_EQ(Rows(g::ClubSubState_Rating::kBestBreaksId), (Strings{"Cy=147", "Al=120"}));
    EXPECT_EQ(TopTenRequests(), 0u) << "the variant switches from what the controller holds";
    // Refresh asks again.
    club->OnRefresh();
    EXPECT_EQ(TopTenRequests(), 1u);
}

TEST_F(ClubRating, EveryListKnowsItsKindAndTheHeadersFollowASizeChange)
{
    struct Case {
        int32_t id;
        const char* title;
        const char* value;
    } cases[] = {
        {g::ClubSubState_Rating::kClubLeadersId, "Club leaders", "Rating"},
        {g::ClubSubState_Rating::kTournamentLeadersId, "Tournament leaders", "Rating"},
        {g::ClubSubState_Rating::kBestBreaksId, "Best breaks", "Break"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        g::RatingList* list = board->GetList(c.id);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->GetHeader(2), nullptr);
        EXPECT_EQ(test::Narrow(list->GetHeader(0)->text.str), c.title);
        EXPECT_EQ(test::Narrow(list->GetHeader(1)->text.str), "Name");
        EXPECT_EQ(test::Narrow(list->GetHeader(2)->text.str), c.value);

        const float h = list->GetItemHeight();
        ASSERT_GT(h, 0);
        list->SetSize({300, 200});
        const x::Vector2_<float> namePos = list->GetHeader(1)->pos.GetValue();
        const x::Vector2_<float> nameSize = list->GetHeader(1)->size.GetValue();
        const x::Vector2_<float> valuePos = list->GetHeader(2)->pos.GetValue();
        const x::Vector2_<float> valueSize = list->GetHeader(2)->size.GetValue();
        EXPECT_EQ(namePos, (x::Vector2_<float>{0, h}));
        EXPECT_EQ(nameSize, (x::Vector2_<float>{150, h}));
        EXPECT_EQ(valuePos, (x::Vector2_<float>{150, h}));
        EXPECT_EQ(valueSize, (x::Vector2_<float>{150, h}));
        EXPECT_EQ(list->GetBorder(), (g::RatingList::V4{0, 2 * h, 0, 0}));
        // The header stays where the list puts it on the screen too.
        EXPECT_EQ(list->GetHeader(2)->screenPos, list->screenPos + valuePos);
    }
    // A list of no known kind keeps a blank title and value header.
    g::RatingList* list = board->GetList(g::ClubSubState_Rating::kClubLeadersId);
    list->SetKind(g::RatingList::kNone);
    list->UpdateUI();
    EXPECT_EQ(list->GetHeader(0)->text.str, u"");
    EXPECT_EQ(list->GetHeader(2)->text.str, u"");
    EXPECT_EQ(test::Narrow(list->GetHeader(1)->text.str), "Name");
    // Both layouts read without a complaint.
    for (const std::u16string& line : program->Holding(u"MenuClub_Rating"))
        ADD_FAILURE() << test::Narrow(line);
}

// Every text of the three lists stands inside its own box: the title, the headers and
// the rows' names and values are no taller than the list's rows, and a row's name longer
// than its column is cut at the column, not drawn into the value's.
TEST_F(ClubRating, EveryTextOfTheListsKeepsToItsBox)
{
    TopTen top;
    for (auto& column : top.columns)
        column = {{u"averyveryverylongname_of_a_player", 1999}, {u"bo", 7}};
    Deliver(top);
    board->ShowData();
    for (int32_t id : {g::ClubSubState_Rating::kClubLeadersId, g::ClubSubState_Rating::kTournamentLeadersId,
                       g::ClubSubState_Rating::kBestBreaksId}) {
        SCOPED_TRACE(id);
        g::RatingList* list = board->GetList(id);
        ASSERT_NE(list, nullptr);
        const float h = list->GetItemHeight();
        std::vector<ui::GfxLabel*> labels;
        for (int32_t i = 0; i < 3; ++i)
            labels.push_back(list->GetHeader(i));
        ASSERT_GE(list->GetItemCount(), 2);
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
            for (int32_t c = 0; c < 2; ++c)
                labels.push_back(x::DynamicCast<ui::GfxLabel>(list->GetItem(i)->GetChild(c)));
        for (size_t i = 0; i < labels.size(); ++i) {
            SCOPED_TRACE("label " + std::to_string(i));
            ui::GfxLabel* label = labels[i];
            ASSERT_NE(label, nullptr);
            ASSERT_NE(label->text.font, nullptr);
            EXPECT_LE(label->text.font->GetHeight() * label->text.scale.GetValue(), h) << "taller than its row";
            if (i >= 3)
                EXPECT_TRUE(label->clipContent) << "a row's text is not cut at its column";
        }
    }
}

TEST_F(ClubRating, BrokenLayoutsAreRefusedOrLeaveTheirPartsEmptyWithOneLineEach)
{
    // The shipped layouts stand behind a link to the build's data: this test's own copy
    // takes its place.
    const std::filesystem::path ui = folder.Native("ui");
    std::filesystem::remove(ui);
    std::filesystem::copy(std::filesystem::path(VK_CLIENT_DATA_DIR) / "ui", ui,
                          std::filesystem::copy_options::recursive);

    folder.Write("ui/menu/MenuClub_Rating.xml", std::string("<GfxImage name=\"notABoard\"/>"));
    program->lines.clear();
    EXPECT_EQ(g::ClubSubState_Rating::Build(), nullptr);
    EXPECT_EQ(program->Holding(u"MenuClub_Rating.xml").size(), 1u);

    // A board without the tournament list and without the choice box, its lists without
    // headers, and a row layout that holds no row.
    folder.Write("ui/menu/MenuClub_Rating.xml",
                 std::string("<ClubSubState_Rating name=\"board\"><childs>"
                             "<RatingList id=\"401\" itemHeight=\"14\"/><RatingList id=\"403\" itemHeight=\"14\"/>"
                             "</childs></ClubSubState_Rating>"));
    folder.Write("ui/menu/MenuClub_RatingNode.xml", std::string("<GfxLabel name=\"notARow\"/>"));
    program->lines.clear();
    x::H<g::ClubSubState_Rating> bare = g::ClubSubState_Rating::Build();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(program->Holding(u"no ranking list 402").size(), 1u);
    ASSERT_NE(bare->GetList(403), nullptr);
    EXPECT_EQ(bare->GetList(403)->GetBorder(), (g::RatingList::V4{0, 28, 0, 0}));
    bare->SetParentState(club);
    TopTen top;
    top.columns[0] = {{u"Ann", 1520}};
    top.columns[2] = {{u"Cy", 147}};
    Deliver(top);
    bare->ShowData();
    bare->ShowData();
    EXPECT_EQ(bare->GetList(401)->GetItemCount(), 0);
    EXPECT_EQ(bare->GetList(403)->GetItemCount(), 0);
    EXPECT_EQ(program->Holding(u"MenuClub_RatingNode.xml").size(), 1u) << "the row layout is read once";

    // With a row again, the list without a choice box shows the first variant.
    folder.Write("ui/menu/MenuClub_RatingNode.xml",
                 std::string("<RatingListNode><childs><GfxLabel/><GfxLabel/></childs></RatingListNode>"));
    x::H<g::ClubSubState_Rating> fresh = g::ClubSubState_Rating::Build();
    ASSERT_NE(fresh, nullptr);
    fresh->SetParentState(club);
    fresh->ShowData();
    ui::EventList events;
    fresh->UpdateSelf(events);
    EXPECT_EQ(fresh->GetList(403)->GetItemCount(), 1);
    bare->SetParentState(nullptr);
    fresh->SetParentState(nullptr);
}

} // namespace clubrating

#endif

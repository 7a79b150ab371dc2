// Shots that no cue can give are refused before anyone sees them: a power past full or
// below none, a direction that is not of unit length, a hit point off the ball. A shot
// within them is played.
#include "tests/tools/gameserver/ServerFixture.h"

#include "game/protocol/msg_shot.h"
#include "tools/datagen/table/table_description.h"

namespace {

using gstest::PumpUntil;

class ShotBounds : public gstest::ServerTest {};

TEST_F(ShotBounds, AShotOutsideWhatTheCueCanGiveIsRefusedAndAShotWithinIsPlayed)
{
    StartServer();
    std::unique_ptr<gstest::ScriptedClient> ann, bob;
    snMsg::GameRecord game;
    game.access = 1;
    SeatAnnAndBob(ann, bob, game);
    const datagen::BallPlace cue = datagen::StartingBalls()[0];
    const float r = datagen::table::kBallRadius;
    // Struck straight down the table through the centre of the ball.
    const float surface[3] = {cue.x, r, cue.z + r}, down[3] = {0, 0, -1};
    struct Case {
        const char* what;
        float point[3];
        float dir[3];
        int32_t force;
        const char* refused;
    };
    const Case cases[] = {
        {"the largest power", {surface[0], surface[1], surface[2]}, {0, 0, -1}, 0x7FFFFFFF, "a shot's power of 2147483647 outside 0 to 65536"},
        {"a power below none", {surface[0], surface[1], surface[2]}, {0, 0, -1}, -1, "a shot's power of -1 outside 0 to 65536"},
        {"no direction", {surface[0], surface[1], surface[2]}, {0, 0, 0}, 20000, "a shot's direction not of unit length"},
        {"a direction twice too long", {surface[0], surface[1], surface[2]}, {0, 0, -2}, 20000, "a shot's direction not of unit length"},
        {"a hit point a radius off the ball", {surface[0], surface[1], surface[2] + r}, {0, 0, -1}, 20000, "a shot's hit point off the ball"},
        {"a hit point across the table", {cue.x, r, 1.5f}, {0, 0, -1}, 20000, "a shot's hit point off the ball"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x::H<snMsg::GameShotDataMessage> shot(new snMsg::GameShotDataMessage);
        shot->point = g::FloatsToFixed(c.point);
        shot->dir = g::FloatsToFixed(c.dir);
        shot->force = g::Fixed(c.force);
        ann->Send(*shot);
        ASSERT_TRUE(PumpUntil({ann.get()}, [&] { return Log().find(std::string("refused: ") + c.refused) != std::string::npos; }))
            << Log();
    }
    EXPECT_FALSE(bob->Has("333")) << "a refused shot reaches nobody";
    EXPECT_EQ(Log().find("shot 1 at table"), std::string::npos);

    // Full power, a unit direction and a point on the surface: played.
    x::H<snMsg::GameShotDataMessage> shot(new snMsg::GameShotDataMessage);
    shot->point = g::FloatsToFixed(surface);
    shot->dir = g::FloatsToFixed(down);
    shot->force = g::kFixedOne;
    ann->Send(*shot);
    ASSERT_TRUE(PumpUntil({ann.get(), bob.get()}, [&] {
        return bob->Has("333") && Log().find("shot 1 at table 0/0 by Ann") != std::string::npos;
    })) << Log();
}

} // namespace

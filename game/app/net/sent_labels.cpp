/*
 * Finds the log labels for a sent message by scanning a constant table for the row whose id and
 * variant both match. The result is a view into that table, cut at the row's first null entry, so
 * nothing is allocated or copied. An id or variant without a row gives an empty view.
 */
#include "game/app/net/sent_labels.h"

#include <array>

namespace g {

namespace {

struct Row {
    uint32_t id;
    int32_t variant;
    // Entries a row leaves out are filled with null; a row of five labels has no null at its end.
    std::array<const char16_t*, 5> labels;   // null-ended
};

const Row kRows[] = {
//    message id                  variant  labels
    { 305 /* Login */,            0, {u"    login:     "} },
    { 310 /* ClubProceed */,      0, {u"    club: "} },
    { 322 /* JoinGame */,         0, {u"    table:  ", u"    team:   ", u"    player: "} },
    { 322 /* JoinGame */,         1, {u"    index: "} },
    { 333 /* GameShotData */,     0, {u"    ball:      ", u"    ball_type: ", u"    point:     ", u"    dir:       ", u"    force:     "} },
    { 342 /* GameMovedBall */,    0, {u"    ball:  ", u"    pos: "} },
    { 343 /* GameTableTap */,     0, {u"    text: "} },
    { 349 /* AddBuddy */,         0, {u"    buddy name: "} },
    { 350 /* RemoveBuddy */,      0, {u"    buddy name: "} },
    { 352 /* ObserveGame */,      0, {u"    table: "} },
    { 358 /* FullInfoRequest */,  0, {u"    player: "} },
    { 361 /* Private */,          0, {u"    player: "} },
    { 363 /* PlayerDropResponse */, 0, {u"    player: "} },
    { 367 /* MissedBookedResponse */, 0, {u"    responce: "} },
    { 370 /* RerackRequest */,    0, {u"    type: "} },
    { 371 /* RerackResponse */,   0, {u"    ok: "} },
    { 374 /* KickPlayer */,       0, {u"    player: "} },
    { 377 /* GameInvite */,       0, {u"    player: "} },
    { 379 /* InviteConfirm */,    0, {u"    name: ", u"    ok:   ", u"    moderator: "} },
    { 381 /* TrnLogin */,         0, {u"    login:        ", u"    newTeam:      ", u"    spectator:    "} },
    { 386 /* GameShotTimeEnd */,  0, {u"    value: "} },
    { 395 /* CueData */,          0, {u"    time:  ", u"    ball:  ", u"    yaw:   ", u"    pitch: "} },
};

} // namespace

std::span<const char16_t* const> SentLabels(uint32_t id, int32_t variant)
{
    for (const Row& row : kRows) {
        // Id 322 has two rows, so the id alone does not choose one: (322, 1) passes over the
        // three-label row and returns the single index label.
        if (row.id != id || row.variant != variant)
            continue;
        size_t count = 0;
        // The size test must come first: for 333 the count reaches 5, and labels[5] would lie past
        // the array.
        while (count < row.labels.size() && row.labels[count])
            ++count;
        // The rows live as long as the program, so the caller may keep the span.
        return {row.labels.data(), count};
    }
    return {};
}

} // namespace g

#pragma once
// The tests' way to a layout at the practice table: when "VK_BALL_POSITIONS" names a
// ball-positions file of the installation ("positions\name.sbp"), it is loaded once, at the
// first "Select ball" of the run, as the Practice menu's Load... would load it. Built into
// test builds alone.
#ifdef VK_TEST_HOOKS

namespace g {

class SnookerGameReferee;

void LoadTestPositions(SnookerGameReferee& referee);

} // namespace g
#endif

#pragma once

namespace g {

// Leaving the game offline: the program ends with 0 after this frame.
void ConfirmPracticeExit();

} // namespace g

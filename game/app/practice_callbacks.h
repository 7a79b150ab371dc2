#pragma once

namespace g {

// The game's callback table as offline practice needs it: the referee's chat lines go to
// the run log and the console, the exit confirmation ends the program, and what would be
// sent to a server goes nowhere, as the senders do without a connection. Everything else
// stays null.
void InstallPracticeCallbacks();
void RemovePracticeCallbacks();

// Leaving the game offline: the program ends with 0 after this frame.
void ConfirmPracticeExit();

} // namespace g

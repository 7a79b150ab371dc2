#pragma once
// SIGTERM and SIGINT end velkin as closing its window does. One that has not ended
// within the grace (its main thread held up, say on a lock) is ended at once with the
// signal's exit code, as it is by a second signal: a signal always ends the program.
#include <chrono>
#include <functional>

namespace vk {

// Before any thread and before SDL starts (SDL then keeps this handler). `askToEnd` runs
// on a thread of its own when the first signal comes; false (nobody to ask yet) ends the
// process at once.
void EndOnSignal(std::chrono::milliseconds grace, std::function<bool()> askToEnd);

} // namespace vk

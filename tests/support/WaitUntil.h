#pragma once
#include <chrono>
#include <functional>
#include <thread>

namespace test {

// How long a test waits for a program it drives to show what it expects before it fails:
// far more than a sanitized build needs on a loaded two-core machine. A passing test only
// waits as long as the program takes.
inline constexpr std::chrono::seconds kPatience{30};

// Looks until `done` holds, again after every `lookAgain`, for at most `within`; whether
// it held. `done` is asked once more at the end, so a slow last look still counts.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds within = kPatience,
                      std::chrono::milliseconds lookAgain = std::chrono::milliseconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(lookAgain);
    }
    return done();
}

} // namespace test

/*
 * Publishes the console's values through one pointer; the release store pairs with the acquire
 * load for readers on other threads.
 */
#include "script/console/zoConsoleValues.h"

#include <atomic>

namespace zo {

namespace {
std::atomic<const ConsoleValues*> g_values{nullptr};
}

const ConsoleValues* GetConsoleValues() { return g_values.load(std::memory_order_acquire); }

void SetConsoleValues(const ConsoleValues* values) { g_values.store(values, std::memory_order_release); }

} // namespace zo

#pragma once
#include <cstdint>
#include <span>

namespace g {

// The game log's labels for the fields of a message we send, in the order they are
// logged; empty for a message that logs none. A text or a password has no label: it is
// never logged. Variant 1 of the join is the seat panel's, which logs the seat's index.
std::span<const char16_t* const> SentLabels(uint32_t id, int32_t variant = 0);

} // namespace g

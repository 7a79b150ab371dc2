#pragma once
#include <utility>

namespace x {

// Runs its action when the scope ends, by return or by exception: state borrowed for a
// call is put back on every way out.
//     x::ScopeExit restore([&] { depth_ = saved; });
template <class F>
class ScopeExit {
public:
    explicit ScopeExit(F action) : action_(std::move(action)) {}
    ~ScopeExit() { action_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F action_;
};

} // namespace x

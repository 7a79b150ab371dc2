#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pf {

// One running instance of a program per user: a lock file taken with flock and a socket
// on which the running instance answers a request to come forward. Both live in the
// user's runtime folder ($XDG_RUNTIME_DIR, else a folder of the user's own under /tmp),
// so no other user can hold them or answer on them.

// The folder, with a closing '/'; empty when there is none that belongs to the user alone.
std::string InstanceFolder();

class InstanceLock {
public:
    enum class State { Acquired, HeldByOther, Failed };
    // Held until the object goes. Null unless the state is Acquired.
    static std::unique_ptr<InstanceLock> Acquire(std::u16string_view name, State& state);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_;
};

// The running instance's side: a thread that answers "raise" on the socket of the name,
// calling onRaise (on that thread) before it answers. Null with the reason when the
// socket cannot be made.
class RaiseListener {
public:
    static std::unique_ptr<RaiseListener> Start(std::u16string_view name, std::function<void()> onRaise,
                                                std::string& error);
    ~RaiseListener();
    RaiseListener(const RaiseListener&) = delete;
    RaiseListener& operator=(const RaiseListener&) = delete;

private:
    struct State;
    explicit RaiseListener(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The second start's side: asks the running instance of the name to come forward;
// true when it answered within the time.
bool AskInstanceToRaise(std::u16string_view name, int timeoutMilliseconds);

} // namespace pf

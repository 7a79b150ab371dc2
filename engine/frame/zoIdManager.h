#pragma once
#include <cstdint>
#include <deque>

namespace zo {

// A pool of integer ids: freed ids come back in the order they were freed, before any
// new id is given.
class IdManager {
public:
    virtual ~IdManager() = default;
    virtual int32_t Nothing() { return 0; }
    virtual int32_t Allocate();
    virtual void Free(int32_t id);

private:
    int32_t next_ = 0;
    std::deque<int32_t> freed_;
};

} // namespace zo

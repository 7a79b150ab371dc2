#pragma once
#include <mutex>

namespace x {

// A lock that the thread holding it may take again; each Enter needs its Leave.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds a critical section for one scope, also while an exception unwinds it.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& section) : section_(&section) { section_->Enter(); }
    ~CriticalSectionLock() { section_->Leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection* section_;
};

} // namespace x

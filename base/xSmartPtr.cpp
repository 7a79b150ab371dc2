#include "base/xSmartPtr.h"

#include "base/xFixedPool.h"

#include <atomic>

namespace x {

uint64_t BasicObject::NextSerial()
{
    static std::atomic<uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

RefCount::~RefCount()
{
    // Tells the watchers that joined while the derived destructors ran, and those of
    // objects that were never owned by a handle (members, objects on the stack).
    NotifyDestroy();
}

void RefCount::AddWeakRef(BasicObject* watcher)
{
    void* block = PoolForSize(sizeof(WeakLink))->Alloc();
    LinkWeak(*new (block) WeakLink{watcher, nullptr, nullptr, true});
}

void RefCount::RemoveWeakRef(BasicObject* watcher)
{
    WeakLink* link = weak_;
    while (link) {
        WeakLink* next = link->next;
        if (link->watcher == watcher) {
            UnlinkWeak(*link);
            if (link->pooled)
                FixedPool::Free(link);
        }
        link = next;
    }
}

void RefCount::LinkWeak(WeakLink& link)
{
    link.next = weak_;
    link.prev = &weak_;
    if (weak_)
        weak_->prev = &link.next;
    weak_ = &link;
}

void RefCount::UnlinkWeak(WeakLink& link)
{
    if (!link.prev)
        return;
    *link.prev = link.next;
    if (link.next)
        link.next->prev = link.prev;
    link.next = nullptr;
    link.prev = nullptr;
}

void RefCount::NotifyDestroy()
{
    count_ = kDyingMark;
    // Newest watcher first: the list is filled at the front. Each entry leaves before its
    // watcher is told, so that a watcher may drop its own or other watches meanwhile, and
    // one that joins while the object dies is told as well.
    while (WeakLink* link = weak_) {
        UnlinkWeak(*link);
        BasicObject* watcher = link->watcher;
        if (link->pooled)
            FixedPool::Free(link);
        watcher->OnObjectDestroyed(this);
    }
}

} // namespace x

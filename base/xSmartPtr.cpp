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
    void* block = PoolForSize(sizeof(WeakNode))->Alloc();
    weak_ = new (block) WeakNode{watcher, weak_};
}

void RefCount::RemoveWeakRef(BasicObject* watcher)
{
    WeakNode** link = &weak_;
    while (*link) {
        WeakNode* node = *link;
        if (node->watcher == watcher) {
            *link = node->next;
            FixedPool::Free(node);
        } else {
            link = &node->next;
        }
    }
}

void RefCount::NotifyDestroy()
{
    count_ = kDyingMark;
    // Newest watcher first: the list is filled at the front.
    for (WeakNode* node = weak_; node; node = node->next)
        node->watcher->OnObjectDestroyed(this);
    while (weak_) {
        WeakNode* node = weak_;
        weak_ = node->next;
        FixedPool::Free(node);
    }
}

} // namespace x

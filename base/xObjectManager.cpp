/*
 * Ties live objects to the XML files they came from through small file indexes. Register gives a
 * file name its index and hangs the watcher on the object; when the object dies, the watcher leads
 * into Unregister, which writes a modified file back. LoadObject also stores the index in the
 * objects as the resting mark ~index: index 1 rests as -2, and ~(-2) gives 1 again. Entries are
 * only ever appended, because removing one would shift the indexes those marks hold.
 */
#include "base/xObjectManager.h"

#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xObjectXml.h"

#include <algorithm>
#include <exception>

namespace x {

namespace {

ObjectManager* CreateObjectManager() { return new ObjectManagerImpl; }

// constinit forces compile-time initialisation, so static constructors elsewhere may already call
// Instance().
constinit ContextPtr<ObjectManager> theObjectManager(&CreateObjectManager);

} // namespace

ObjectManager* ObjectManager::Instance()
{
    return theObjectManager.Get();
}

ObjectManagerImpl::ObjectManagerImpl() : watcher_(this)
{
    // Takes index 0, so files start at 1. A tree at rest with mark -1 lands here (~(-1) is 0) and
    // gets an empty file name.
    entries_.emplace_back();
}

ObjectManagerImpl::~ObjectManagerImpl()
{
    // The objects are not ours: they live on, without a watcher.
    for (auto& [serial, tracked] : byObject_)
        tracked.object->RemoveWeakRef(&watcher_);
}

void ObjectManagerImpl::Watcher::OnObjectDestroyed(BasicObject* dying)
{
    owner_->Unregister(static_cast<ManipulatedObject*>(static_cast<RefCount*>(dying)), true);
}

int32_t ObjectManagerImpl::Register(ManipulatedObject* object, const std::u16string& fileName)
{
    if (object == nullptr)
        return 0;
    int32_t index;
    auto named = byName_.find(fileName);
    if (named != byName_.end()) {
        index = named->second;
    } else {
        index = static_cast<int32_t>(entries_.size());
        entries_.push_back(Entry{fileName, false, {}});
        byName_.emplace(fileName, index);
    }
    byObject_[object->GetSerial()] = Tracked{object, index};
    entries_[static_cast<size_t>(index)].objects.push_back(object);
    Registered.Fire(object);
    object->AddWeakRef(&watcher_);
    return index;
}

void ObjectManagerImpl::Unregister(ManipulatedObject* object, bool dying)
{
    if (object == nullptr)
        return;
    auto it = byObject_.find(object->GetSerial());
    if (it == byObject_.end() || it->second.object != object)
        return;
    Entry& entry = entries_[static_cast<size_t>(it->second.index)];
    if (entry.modified) {
        // This runs inside the release of an object's last handle, where nothing may
        // escape: a file that cannot be written is reported and the object leaves.
        try {
            object->SaveXml(entry.fileName);
        } catch (const Exception& e) {
            LogOutput(u"^1Failed to write back " + entry.fileName + u": " + e.GetText() + u"\n");
        } catch (const std::exception&) {
            LogOutput(u"^1Failed to write back " + entry.fileName + u"\n");
        }
    }
    // Register enters an object in both tables, so one found in byObject_ is also in its entry's
    // list and the search succeeds.
    entry.objects.erase(std::find(entry.objects.begin(), entry.objects.end(), object));
    byObject_.erase(it);
    Unregistered.Fire(object);
    if (!dying)
        object->RemoveWeakRef(&watcher_);
}

std::u16string ObjectManagerImpl::GetFileName(ManipulatedObject* object)
{
    if (object == nullptr)
        return {};
    // Undoes the ~index resting mark. A mark of 0 or the positive number of a running save turns
    // negative here, so such an object is looked up by serial instead.
    const int32_t index = ~object->GetRefMark();
    if (ValidIndex(index))
        return entries_[static_cast<size_t>(index)].fileName;
    auto it = byObject_.find(object->GetSerial());
    if (it != byObject_.end() && it->second.object == object)
        return entries_[static_cast<size_t>(it->second.index)].fileName;
    return {};
}

void ObjectManagerImpl::SetModified(ManipulatedObject* object)
{
    if (object == nullptr)
        return;
    const int32_t index = ~object->GetRefMark();
    if (ValidIndex(index))
        entries_[static_cast<size_t>(index)].modified = true;
}

void ObjectManagerImpl::SetModified(const std::u16string& fileName)
{
    auto it = byName_.find(fileName);
    if (it != byName_.end())
        entries_[static_cast<size_t>(it->second)].modified = true;
}

void ObjectManagerImpl::AnnounceAll()
{
    // Copied first, since a listener that registers or unregisters an object changes byObject_ and
    // could break a walk over it.
    std::vector<ManipulatedObject*> objects;
    for (const auto& [serial, tracked] : byObject_)
        objects.push_back(tracked.object);
    for (ManipulatedObject* object : objects)
        Registered.Fire(object);
}

// Clones the file's earliest registered object still listed, and reads the file when there is none
// or the clone is null. The copy is not registered here.
H<ManipulatedObject> ObjectManagerImpl::GetObject(const std::u16string& fileName)
{
    auto it = byName_.find(fileName);
    if (it != byName_.end()) {
        const Entry& entry = entries_[static_cast<size_t>(it->second)];
        if (!entry.objects.empty())
            if (H<ManipulatedObject> copy = H<ManipulatedObject>(entry.objects.front()->Clone()))
                return copy;
    }
    return LoadObject(fileName);
}

} // namespace x

#pragma once
#include "base/xContext.h"
#include "base/xEvent.h"
#include "base/xReflection.h"

#include <map>
#include <string>
#include <vector>

namespace x {

// Remembers which reflected objects came from which XML file: a later request for the
// same file gets a copy instead of a new read, and a file whose objects were edited is
// written back when such an object leaves, at the latest when it dies.
class ObjectManager : public Context {
public:
    Event<ManipulatedObject*> Registered;
    Event<ManipulatedObject*> Unregistered;

    // The file's index (from 1; 0 for a null object).
    virtual int32_t Register(ManipulatedObject* object, const std::u16string& fileName) = 0;
    virtual void Unregister(ManipulatedObject* object) = 0;
    virtual std::u16string GetFileName(ManipulatedObject* object) = 0;
    virtual void SetModified(ManipulatedObject* object) = 0;
    virtual void SetModified(const std::u16string& fileName) = 0;
    virtual void AnnounceAll() = 0;
    virtual H<ManipulatedObject> GetObject(const std::u16string& fileName) = 0;

    // The process-wide manager, created on first use; null once released at exit.
    static ObjectManager* Instance();
};

class ObjectManagerImpl : public ObjectManager {
public:
    ObjectManagerImpl();
    ~ObjectManagerImpl() override;

    int32_t Register(ManipulatedObject* object, const std::u16string& fileName) override;
    void Unregister(ManipulatedObject* object) override { Unregister(object, false); }
    std::u16string GetFileName(ManipulatedObject* object) override;
    void SetModified(ManipulatedObject* object) override;
    void SetModified(const std::u16string& fileName) override;
    void AnnounceAll() override;
    H<ManipulatedObject> GetObject(const std::u16string& fileName) override;

private:
    struct Entry {
        std::u16string fileName;
        bool modified = false;
        std::vector<ManipulatedObject*> objects;   // in order of registration
    };
    struct Tracked {
        ManipulatedObject* object;
        int32_t index;
    };

    // Told by a registered object when it dies, while it is still whole.
    class Watcher : public BasicObject {
    public:
        explicit Watcher(ObjectManagerImpl* owner) : owner_(owner) {}
        void OnObjectDestroyed(BasicObject* dying) override;

    private:
        ObjectManagerImpl* owner_;
    };

    void Unregister(ManipulatedObject* object, bool dying);
    bool ValidIndex(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < entries_.size(); }

    std::vector<Entry> entries_;   // entry 0 belongs to no file
    std::map<std::u16string, int32_t> byName_;
    std::map<uint64_t, Tracked> byObject_;   // by creation serial, so walks are reproducible
    Watcher watcher_;
};

} // namespace x

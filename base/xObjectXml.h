#pragma once
#include "base/xReflection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace x {

namespace xml {
class Document;
}

// The reference mark of an object whose element is open during a save: the path from
// the root to the object being written. A child that has it closes a cycle.
constexpr int32_t kOpenElementMark = 0x7FFFFFFF;

// A placeholder child that stands for another object and finds it after the whole scene
// is loaded; the game's object references derive from it.
class ManipulatedReference : public ImplementType<ManipulatedReference> {
public:
    static void DescribeClass(StdClass& cls);
    virtual ManipulatedObject* Resolve() { return nullptr; }
};

// The process-wide queue of references waiting for their targets.
class ReferenceManager {
public:
    virtual ~ReferenceManager() = default;
    // Sets every queued reference's target as a child of its owner, in the order
    // queued, then empties the queue.
    virtual void ResolvePending() = 0;
    virtual void AddPending(ManipulatedObject* reference, ManipulatedObject* owner, ChildProperty* child) = 0;

    static ReferenceManager& Instance();   // created on first use, destroyed at exit
};

class ReferenceManagerImpl : public ReferenceManager {
public:
    void ResolvePending() override;
    void AddPending(ManipulatedObject* reference, ManipulatedObject* owner, ChildProperty* child) override;
    size_t GetPendingCount() const { return pending_.size(); }

private:
    struct Pending {
        H<ManipulatedObject> reference;
        H<ManipulatedObject> owner;
        H<ChildProperty> child;
    };
    std::vector<Pending> pending_;
};

// The largest XML file read: an installation's layouts and object files weigh some tens
// of KB and the settings a few KB, and a file's tree takes about 2.5 times its size while
// it is read, so a file past this is no file of ours and is refused before it is read.
constexpr uint32_t kMaxXmlFileBytes = 8u << 20;

// Reads a whole XML file through the pack manager: UTF-16LE after the byte-order mark
// FF FE, else 8-bit text in the ANSI code page. Throws what the file layer and the
// parser throw, and refuses a file larger than kMaxXmlFileBytes. A file cut short reads
// as far as it goes, and the run log names it.
void ReadXmlFile(const std::u16string& fileName, xml::Document& document);

// A new object read from an XML file, registered with the object manager under the
// file's name; null for an unknown or abstract root class, and (logged) for a file that
// this thread is still reading (it loads itself) or beyond 16 files loading one another.
H<ManipulatedObject> LoadObject(const std::u16string& fileName);

// The same, when the object is kind of T; an object of another class is dropped.
template <class T>
H<T> LoadObject(const std::u16string& fileName)
{
    H<ManipulatedObject> object = LoadObject(fileName);
    return H<T>(DynamicCast<T>(object));
}

} // namespace x

/*
 * Writes a reflected object as a nested record by walking its class description, properties first
 * and then children, depth first. Each child's WriteBinary leads back into the same walk, and a
 * per-thread stack of open objects stops it at cycles.
 */
#include "base/xBinaryRecord.h"

#include "base/xFileStream.h"
#include "base/xManipulator.h"

#include <algorithm>
#include <vector>

namespace x {

namespace {

// The objects whose records are open on this thread, outermost first.
thread_local std::vector<const ManipulatedObject*> tOpen;

// Records nest strictly, so the last entry is the one to pop; the destructor also runs when a
// write throws.
class OpenRecord {
public:
    explicit OpenRecord(const ManipulatedObject* object) { tOpen.push_back(object); }
    ~OpenRecord() { tOpen.pop_back(); }
    OpenRecord(const OpenRecord&) = delete;
    OpenRecord& operator=(const OpenRecord&) = delete;
};

bool IsOpen(const ManipulatedObject* object)
{
    return std::find(tOpen.begin(), tOpen.end(), object) != tOpen.end();
}

} // namespace

void WriteBinaryRecord(ManipulatedObject& object, Stream& stream)
{
    // Must stand before the child loops: if A holds B and B holds A, B's record finds A open and
    // ends after its child count.
    const OpenRecord open(&object);
    const ObjectManipulator manipulator = object.GetManipulator();
    Class* cls = manipulator.GetClassDescription();
    stream << static_cast<int32_t>(cls->GetId()) << static_cast<uint32_t>(cls->GetChecksum());
    for (int32_t i = 0; i < cls->GetPropertyCount(); ++i)
        manipulator.GetProperty(i).WriteBinary(stream);
    for (int32_t i = 0; i < cls->GetChildPropertyCount(); ++i) {
        ChildProperty* children = cls->GetChildProperty(i);
        if (!children)
            continue;
        // Null and skipped children may be counted too, so fewer records than this can follow.
        stream << static_cast<int32_t>(children->GetCount(&object));
        ChildPosition position;
        for (children->Begin(&object, position); !children->IsEnd(&object, position); children->Next(&object, position)) {
            ManipulatedObject* child = children->Get(&object, position);
            if (child && !IsOpen(child))
                child->WriteBinary(stream);
        }
    }
}

void ManipulatedObject::WriteBinary(Stream& stream) { WriteBinaryRecord(*this, stream); }

void ManipulatedObject::SaveBinary(const std::u16string& fileName)
{
    fStream file(fileName, "wb");
    WriteBinary(file);
    file.Close();
}

} // namespace x

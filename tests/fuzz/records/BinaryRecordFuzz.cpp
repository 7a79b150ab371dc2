// Random bytes as the binary records of reflected objects: each class reads them as the
// record writer lays them out (class id and checksum, every property through its own
// binary reader, each child property's count and its children's records), from memory
// and from a file through the pack manager; whatever was read is written again.
#include "base/xBinaryRecord.h"
#include "base/xException.h"
#include "base/xMemoryStream.h"
#include "base/xPackFile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/objects/FuzzObjects.h"

#include <cstdint>
#include <string>

namespace {

// The smallest record: its class id and checksum.
constexpr uint32_t kRecordHeader = 8;

void ReadRecord(x::ManipulatedObject& object, x::Stream& stream, int depth)
{
    int32_t id = 0;
    uint32_t checksum = 0;
    stream >> id >> checksum;
    x::Class* cls = object.GetClass();
    for (int32_t i = 0; i < cls->GetPropertyCount(); ++i)
        cls->GetProperty(i)->ReadBinary(&object, stream);
    for (int32_t i = 0; i < cls->GetChildPropertyCount(); ++i) {
        x::ChildProperty* children = cls->GetChildProperty(i);
        if (!children)
            continue;
        children->Clear(&object);
        int32_t count = 0;
        stream >> count;
        if (count < 0 || static_cast<uint64_t>(count) * kRecordHeader > stream.Remaining() || depth > 16)
            return;
        for (int32_t c = 0; c < count; ++c) {
            x::ManipulatedObject* child = children->AddDefault(&object);
            if (!child)
                return;
            ReadRecord(*child, stream, depth + 1);
            children->SetChild(&object, child, false);
        }
    }
}

template <class T>
void ReadAs(x::Stream& stream)
{
    x::H<T> object(new T);
    try {
        ReadRecord(*object, stream, 0);
    } catch (const x::Exception&) {
    }
    x::mStream out;
    object->WriteBinary(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::UseDataPack(), true);
    (void)ready;
    if (size > 1 << 16)
        return 0;
    for (int kind = 0; kind < 4; ++kind) {
        x::mStream stream(data, static_cast<uint32_t>(size), false);
        switch (kind) {
        case 0: ReadAs<test::AllValues>(stream); break;
        case 1: ReadAs<fuzz::Item>(stream); break;
        case 2: ReadAs<fuzz::Kinds>(stream); break;
        default: ReadAs<fuzz::Mark>(stream); break;
        }
    }
    fuzz::WriteFile("objects/record.bin", data, size);
    try {
        const x::H<x::fStream> file = x::file::OpenRead(u"objects\\record.bin");
        ReadAs<fuzz::Kinds>(*file);
    } catch (const x::Exception&) {
    }
    return 0;
}

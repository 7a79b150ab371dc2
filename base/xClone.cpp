#include "base/xClone.h"

#include "base/xScopeExit.h"

#include <unordered_map>

namespace x {

namespace {

struct CloneTable {
    std::unordered_map<const RefCount*, RefCount*> clones;
    int32_t depth = 0;
};

CloneTable& Table()
{
    static CloneTable table;
    return table;
}

} // namespace

RefCount* CloneObject(const RefCount* object, CopyFunc copy)
{
    if (!object)
        return nullptr;
    CloneTable& table = Table();
    ++table.depth;
    const ScopeExit leave([&table] {
        if (--table.depth == 0)
            table.clones.clear();
    });
    // Only a shared object can meet the clone again; one held once is simply copied.
    if (object->GetRefCount() <= 1)
        return copy(object);
    const auto it = table.clones.find(object);
    if (it != table.clones.end())
        return it->second;
    RefCount* clone = copy(object);
    table.clones[object] = clone;
    return clone;
}

} // namespace x

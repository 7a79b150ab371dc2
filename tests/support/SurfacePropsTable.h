/*
 * Stands in for the collision engine's surface names with a fixed map, registering itself on
 * construction and clearing the registration on destruction.
 */
#pragma once
#include "engine/scene/collision/ceSurfaceProps.h"

#include <map>
#include <string>

namespace test {

// The surface-property names of a test, installed for the collision engine while it
// lives.
class SurfacePropsTable : public ce::SurfaceProps {
public:
    explicit SurfacePropsTable(std::map<std::u16string, int> ids) : ids_(std::move(ids)) { ce::SetSurfaceProps(this); }
    // Sets null, not an earlier table, so the lifetimes of two tables must not overlap.
    ~SurfacePropsTable() override { ce::SetSurfaceProps(nullptr); }
    SurfacePropsTable(const SurfacePropsTable&) = delete;
    SurfacePropsTable& operator=(const SurfacePropsTable&) = delete;

    int GetId(const std::u16string& name) const override
    {
        const auto it = ids_.find(name);
        return it == ids_.end() ? -1 : it->second;
    }
    std::u16string GetName(int id) const override
    {
        // When several names share an id, the first in the map's order wins.
        for (const auto& [name, value] : ids_)
            if (value == id)
                return name;
        return u"Default";
    }

private:
    std::map<std::u16string, int> ids_;
};

} // namespace test

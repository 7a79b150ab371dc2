#pragma once
#include "base/xClassBuilder.h"

#include <string>
#include <vector>

namespace zo {

// One entry of a bone mask: a bone picked by the start of its name, or, with
// IncludeChildren, every bone whose path names it anywhere (the bone and all below it).
class Bone : public x::ImplementType<Bone> {
public:
    // The path is the bone node's name text, its levels separated by backslashes.
    bool Matches(const std::u16string& path) const;

    const std::u16string& GetName() const { return name_; }
    void SetName(const std::u16string& name) { name_ = name; }
    bool GetIncludeChildren() const { return includeChildren_; }
    void SetIncludeChildren(bool on) { includeChildren_ = on; }

    x::ManipulatedObject* Clone() const override;

    static void DescribeClass(x::StdClass& cls);

private:
    std::u16string name_;
    bool includeChildren_ = false;
};

// A named group of bones that masks the channels naming it.
class BonesSet : public x::ImplementType<BonesSet> {
public:
    bool Contains(const std::u16string& path) const;

    const std::u16string& GetName() const { return name_; }
    void SetName(const std::u16string& name) { name_ = name; }
    std::vector<x::H<Bone>>& GetBones() { return bones_; }

    x::ManipulatedObject* Clone() const override;

    static void DescribeClass(x::StdClass& cls);

private:
    std::u16string name_;
    std::vector<x::H<Bone>> bones_;
};

} // namespace zo

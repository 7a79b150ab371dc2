/*
 * Decides whether a bone's path falls under a mask: a BonesSet accepts the path as soon as one of
 * its Bone entries matches, and an empty set accepts none.
 */
#include "engine/anim/zoBonesSet.h"

#include "base/xClone.h"

namespace zo {

bool Bone::Matches(const std::u16string& path) const
{
    if (includeChildren_)
        return path.find(name_) != std::u16string::npos;
    // A bone of that name further up the path is a parent, not this bone.
    const size_t slash = path.rfind(u'\\');
    // With the name "Arm", "Root\Arm" matches, as both the name and the last level start at 5; in
    // "Root\Arm\Hand" the last level starts at 9, so it fails. A path without a backslash never
    // matches here.
    return slash != std::u16string::npos && path.find(name_) == slash + 1;
}

x::ManipulatedObject* Bone::Clone() const
{
    return x::CloneObject(this);
}

void Bone::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Bone", &x::NewObject<Bone>);
    cls.AddPublicProperty(u"name", &Bone::name_);
    cls.AddPublicProperty(u"IncludeChildren", &Bone::includeChildren_);
}

bool BonesSet::Contains(const std::u16string& path) const
{
    for (const x::H<Bone>& bone : bones_) {
        if (bone && bone->Matches(path))
            return true;
    }
    return false;
}

x::ManipulatedObject* BonesSet::Clone() const
{
    return x::CloneObject(this);
}

void BonesSet::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"BonesSet", &x::NewObject<BonesSet>);
    cls.AddPublicProperty(u"name", &BonesSet::name_);
    cls.AddChildHandleList(u"bones", &BonesSet::bones_);
}

} // namespace zo

/*
 * Makes the identity controller creatable by name and clonable through the base library's generic
 * cloner.
 */
#include "engine/anim/zoBaseMatrixC.h"

#include "base/xClone.h"

namespace zo {

x::ManipulatedObject* BaseMatrixC::Clone() const
{
    return x::CloneObject(this);
}

void BaseMatrixC::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"BaseMatrixC", &x::NewObject<BaseMatrixC>);
}

} // namespace zo

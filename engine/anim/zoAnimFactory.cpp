/*
 * Turns a curve's kind name into a new float curve; null means either an unknown name or, because
 * of the nothrow form, that memory ran out.
 */
#include "engine/anim/zoAnimFactory.h"

namespace zo {

Anim<float>* CreateAnimByName(const std::u16string& name)
{
    if (name == u"linear")
        return new (std::nothrow) LinearAnim<float>;
    if (name == u"bspline")
        return new (std::nothrow) BSplineAnim<float>;
    if (name == u"bezier")
        return new (std::nothrow) BezierAnim<float>;
    if (name == u"bool")
        return new (std::nothrow) BoolAnim<float>;
    if (name == u"sin")
        return new (std::nothrow) SinAnim<float>;
    return nullptr;
}

} // namespace zo

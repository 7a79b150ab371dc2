/*
 * Builds the class descriptions of the animation curves, keys and controls at start-up, and
 * compiles the family's templates. RegisterAnimClasses asks each class for its static description
 * in a fixed order: the early group, then the linear curves with their KeyAnim classes, then the
 * spline, Bezier, bool and sine curves of six value types, and last the spline and Bezier keys. A
 * constant at namespace scope makes that call during static initialisation. The explicit
 * instantiations after it only emit code and do not request a description.
 */
#include "engine/anim/zoAnimRegistration.h"

#include "engine/anim/zoAnimControl.h"
#include "engine/anim/zoLinearAnim.h"
#include "engine/anim/zoSinAnim.h"
#include "engine/anim/zoSplineAnim.h"

namespace zo {

namespace {

using V2 = x::Vector2_<float>;
using V3 = x::Vector3_<float>;
using V4 = x::Vector4_<float>;
using C4 = x::Color4_<float>;

// The descriptions that the objects of the base library's first start-up unit name
// (their controls and the rotation curve), built first.
void RegisterEarlyClasses()
{
    Anim<x::Quat>::GetStaticClass();
    AnimKey<x::Quat>::GetStaticClass();
    KeyAnim<x::Quat, AnimKey<x::Quat>>::GetStaticClass();
    AnimControl<V2>::GetStaticClass();
    AnimControl<int32_t>::GetStaticClass();
    AnimControl<float>::GetStaticClass();
    AnimControl<C4>::GetStaticClass();
    AnimControl<V3>::GetStaticClass();
    AnimControl<x::Quat>::GetStaticClass();
    AnimControl<V4>::GetStaticClass();
    Anim<float>::GetStaticClass();
    Anim<C4>::GetStaticClass();
    Anim<V3>::GetStaticClass();
    Anim<V4>::GetStaticClass();
}

// Called for the six value types other than the quaternion, whose key curves here stop at
// LinearAnim; seven requests a type make 42.
template <class T>
void RegisterCurvesOf()
{
    BSplineAnim<T>::GetStaticClass();
    CubicSplineAnim<T, CubicSplineKey<T>>::GetStaticClass();
    KeyAnim<T, CubicSplineKey<T>>::GetStaticClass();
    BezierAnim<T>::GetStaticClass();
    KeyAnim<T, BezierKey<T>>::GetStaticClass();
    BoolAnim<T>::GetStaticClass();
    SinAnim<T>::GetStaticClass();
}

// Key is itself a template, so one body serves CubicSplineKey and BezierKey with six requests
// each.
template <template <class> class Key>
void RegisterKeysOf()
{
    Key<V2>::GetStaticClass();
    Key<V3>::GetStaticClass();
    Key<V4>::GetStaticClass();
    Key<C4>::GetStaticClass();
    Key<float>::GetStaticClass();
    Key<int32_t>::GetStaticClass();
}

} // namespace

// Some classes are requested twice, such as the quaternion's AnimKey, in the early group and again
// here. The second request finds the description and leaves it, so the first one alone fixes the
// place in the order.
void RegisterAnimClasses()
{
    RegisterEarlyClasses();

    LinearAnim<V2>::GetStaticClass();
    KeyAnim<V2, AnimKey<V2>>::GetStaticClass();
    Anim<V2>::GetStaticClass();
    LinearAnim<V4>::GetStaticClass();
    KeyAnim<V4, AnimKey<V4>>::GetStaticClass();
    LinearAnim<C4>::GetStaticClass();
    KeyAnim<C4, AnimKey<C4>>::GetStaticClass();
    LinearAnim<x::Quat>::GetStaticClass();
    LinearAnim<int32_t>::GetStaticClass();
    KeyAnim<int32_t, AnimKey<int32_t>>::GetStaticClass();
    Anim<int32_t>::GetStaticClass();
    LinearAnim<V3>::GetStaticClass();
    KeyAnim<V3, AnimKey<V3>>::GetStaticClass();
    AnimKey<V3>::GetStaticClass();
    LinearAnim<float>::GetStaticClass();
    KeyAnim<float, AnimKey<float>>::GetStaticClass();
    AnimKey<float>::GetStaticClass();
    AnimKey<x::Quat>::GetStaticClass();
    AnimKey<V2>::GetStaticClass();
    AnimKey<V4>::GetStaticClass();
    AnimKey<C4>::GetStaticClass();
    AnimKey<int32_t>::GetStaticClass();
    RegisterCurvesOf<V2>();
    RegisterCurvesOf<V3>();
    RegisterCurvesOf<V4>();
    RegisterCurvesOf<C4>();
    RegisterCurvesOf<float>();
    RegisterCurvesOf<int32_t>();
    RegisterKeysOf<CubicSplineKey>();
    RegisterKeysOf<BezierKey>();
}

namespace {

// The comma operator drops the void result and leaves true as the value; the call itself is the
// point of this constant.
const bool registered = (RegisterAnimClasses(), true);

} // namespace

// Every class of the family, compiled whole once here. The controls whose value type
// has no binary reader are left to their users: not every compiler leaves a member out
// of an explicit instantiation when its constraint fails.
#define ZO_ANIM_FAMILY(T)                                  \
    template class Anim<T>;                                \
    template class AnimKey<T>;                             \
    template class CubicSplineKey<T>;                      \
    template class BezierKey<T>;                           \
    template class KeyAnim<T, AnimKey<T>>;                 \
    template class KeyAnim<T, CubicSplineKey<T>>;          \
    template class KeyAnim<T, BezierKey<T>>;               \
    template class LinearAnim<T>;                          \
    template class BoolAnim<T>;                            \
    template class SinAnim<T>;                             \
    template class CubicSplineAnim<T, CubicSplineKey<T>>;  \
    template class CubicSplineAnim<T, BezierKey<T>>;       \
    template class BSplineAnim<T>;                         \
    template class BezierAnim<T>;
// An explicit instantiation compiles every member, called or not, so a body that does not fit one
// of these types fails here. The program may hold only one such definition per class, so another
// unit must not repeat them.
ZO_ANIM_FAMILY(float)
ZO_ANIM_FAMILY(int32_t)
ZO_ANIM_FAMILY(V2)
ZO_ANIM_FAMILY(V3)
ZO_ANIM_FAMILY(V4)
ZO_ANIM_FAMILY(C4)
#undef ZO_ANIM_FAMILY

template class Anim<x::Quat>;
template class AnimKey<x::Quat>;
template class KeyAnim<x::Quat, AnimKey<x::Quat>>;
template class LinearAnim<x::Quat>;
template class AnimControl<float>;
template class AnimControl<V3>;
template class AnimControl<V4>;
template class AnimControl<x::Quat>;

} // namespace zo

#pragma once
#include "engine/anim/zoLinearAnim.h"
#include "engine/anim/zoSinAnim.h"
#include "engine/anim/zoSplineAnim.h"

#include <new>
#include <string>
#include <type_traits>

namespace zo {

// The value types whose controls have a binary reader, and so a curve factory by kind id.
template <class T>
concept ReadableAnimValue = std::is_same_v<T, float> || std::is_same_v<T, x::Vector3_<float>> ||
                            std::is_same_v<T, x::Vector4_<float>> || std::is_same_v<T, x::Quat>;

// A new curve of the kind, held by the caller; null for an id the value type does not
// make (1, the empty entry, included) or when there is no memory for it.
template <ReadableAnimValue T>
Anim<T>* CreateAnim(int32_t type)
{
    if constexpr (std::is_same_v<T, x::Quat>) {
        return type == kAnimQuat ? new (std::nothrow) QuatAnim : nullptr;
    } else {
        switch (type) {
        case kAnimLinear:
            return new (std::nothrow) LinearAnim<T>;
        case kAnimBSpline:
            return new (std::nothrow) BSplineAnim<T>;
        case kAnimBezier:
            return new (std::nothrow) BezierAnim<T>;
        case kAnimSin:
            return new (std::nothrow) SinAnim<T>;
        case kAnimBool:
            return new (std::nothrow) BoolAnim<T>;
        default:
            return nullptr;
        }
    }
}

// A new float curve by its kind name ("linear", "bspline", "bezier", "bool", "sin",
// exactly as written); null for any other name.
Anim<float>* CreateAnimByName(const std::u16string& name);

} // namespace zo

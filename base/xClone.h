#pragma once
#include "base/xSmartPtr.h"

namespace x {

// Clones an object through a copy function so that, within one outermost clone, an
// object held several times in the copied graph is copied once and the copies share
// it. Reflected classes implement their Clone with it; nested clones (of members)
// call it again from inside the copy. Main thread only.
using CopyFunc = RefCount* (*)(const RefCount* object);
RefCount* CloneObject(const RefCount* object, CopyFunc copy);

template <class T>
T* CloneObject(const T* object)
{
    return static_cast<T*>(CloneObject(static_cast<const RefCount*>(object), [](const RefCount* o) -> RefCount* {
        return new T(*static_cast<const T*>(o));
    }));
}

} // namespace x

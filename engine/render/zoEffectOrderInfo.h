#pragma once
#include "base/xClassBuilder.h"

#include <string>

namespace zo {

// One entry of the render pipeline's effect order: the effect file it names.
class EffectOrderInfo : public x::ImplementType<EffectOrderInfo> {
public:
    static void DescribeClass(x::StdClass& cls);

    std::u16string filename;
};

} // namespace zo

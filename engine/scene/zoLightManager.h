#pragma once
#include "base/xSmartPtr.h"
#include "engine/render/zoLightFilter.h"
#include "engine/render/zoPipeline.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zo {

// A scene's light groups, the light filters its nodes name, and the pipeline its lights
// render their shadow maps with.
class LightManager : public x::RefCount {
public:
    static constexpr const char16_t* kShadowPipelineFile = u"effects\\pipeline\\shadow pipeline.xml";

    // Ids go 0, 1, 2, ... in the order names are first asked for.
    uint32_t GetGroup(const std::u16string& name);
    // One filter per distinct text: its lines ('|' stands for a line break) name the
    // groups it accepts; reading stops at the first empty line.
    LightFilter* GetFilter(const std::u16string& text);
    // Loaded on first use; a file that is missing or holds no pipeline is tried again at
    // the next call.
    Pipeline* GetShadowPipeline();

private:
    std::map<std::u16string, uint32_t> groups_;
    uint32_t nextId_ = 0;
    std::map<std::u16string, x::H<LightFilter>> filters_;
    x::H<Pipeline> shadowPipeline_;
};

} // namespace zo

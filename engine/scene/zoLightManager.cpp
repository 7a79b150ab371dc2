/*
 * Hands out light group ids, light filters and the shadow pipeline, each made when first asked for
 * and then kept. Filters turn their names into ids through GetGroup, so a filter and a direct
 * caller using the same name get the same id.
 */
#include "engine/scene/zoLightManager.h"

#include "base/xException.h"
#include "base/xObjectXml.h"
#include "base/xParser.h"

#include <algorithm>

namespace zo {

uint32_t LightManager::GetGroup(const std::u16string& name)
{
    const auto found = groups_.find(name);
    if (found != groups_.end())
        return found->second;
    const uint32_t id = nextId_++;
    groups_.emplace(name, id);
    return id;
}

LightFilter* LightManager::GetFilter(const std::u16string& text)
{
    // A new text inserts an empty handle here, filled only after parsing: if that throws, the next
    // call builds the filter again. The reference stays good because map insertions don't move
    // entries.
    x::H<LightFilter>& cached = filters_[text];
    if (cached)
        return cached.GetPtr();
    std::u16string lines = text;
    std::replace(lines.begin(), lines.end(), u'|', u'\n');
    x::H<LightFilter> filter(new LightFilter);
    x::Parser parser(lines);
    parser.slashComments = false;
    parser.markupComments = false;
    for (std::u16string line; parser.ReadLine(line);)
        filter->groups.push_back(GetGroup(line));
    cached = filter;
    return cached.GetPtr();
}

Pipeline* LightManager::GetShadowPipeline()
{
    if (!shadowPipeline_) {
        try {
            shadowPipeline_ = x::LoadObject<Pipeline>(kShadowPipelineFile);
        } catch (const x::Exception&) {
            // No shadows until the file can be read; asked again next time.
            shadowPipeline_ = nullptr;
        }
    }
    return shadowPipeline_.GetPtr();
}

} // namespace zo

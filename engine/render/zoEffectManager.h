#pragma once
#include "base/xContext.h"
#include "engine/frame/zoIdManager.h"
#include "engine/render/zoEffectInclude.h"
#include "engine/render/zoEffectOrderInfo.h"
#include "platform/fx/pfEffect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zo {

class Effect;

// What every effect shares: the pool through which parameters declared shared have one
// value in all effects, the include handler, the highest shader versions techniques may
// use, the numbers of the technique type names and the order indices the render queues
// sort effects by.
class EffectManager : public x::ManipulatedSingleton<EffectManager> {
public:
    static void DescribeClass(x::StdClass& cls);

    EffectManager();
    ~EffectManager() override;

    // Type number × 3 + complexity, a name not seen before taking the next number; none
    // for a complexity above 2.
    std::optional<uint32_t> GetTechniqueIndex(const std::u16string& typeName, uint32_t complexity);
    // Empty for a number no name has.
    std::u16string GetTechniqueTypeName(uint32_t number) const;

    // The pipeline's list, first entry of a file name winning; nulls are passed over.
    void SetEffectsOrder(const std::vector<x::H<EffectOrderInfo>>& order);
    // A listed file's index; a fresh one, not kept, for any other; 0 without an effect.
    int32_t GetOrderIndex(const Effect* effect);
    // An unlisted file's index goes back to the pool for later effects.
    void ReleaseOrderIndex(const Effect* effect);

    pf::ID3DXInclude* GetInclude() { return include_.get(); }
    // Null when the pool could not be made: effects then compile without one.
    pf::ID3DXEffectPool* GetEffectPool() const { return effectPool_; }

    // The limits as version words.
    uint32_t GetMaxPixelShaderVersion() const;
    uint32_t GetMaxVertexShaderVersion() const;

    // The reflected texts, "major.minor"; a text read only in part with "%d.%d" changes
    // only the numbers read.
    std::u16string GetMaxPixelShaderText() const;
    void SetMaxPixelShaderText(std::u16string text);
    std::u16string GetMaxVertexShaderText() const;
    void SetMaxVertexShaderText(std::u16string text);

private:
    struct Version {
        int32_t major;
        int32_t minor;
    };

    std::map<std::u16string, uint32_t> techniqueTypes_;
    std::vector<std::u16string> typeNames_;   // by number
    IdManager orderIds_;
    std::map<std::u16string, int32_t> effectOrder_;
    std::unique_ptr<EffectInclude> include_;
    pf::ID3DXEffectPool* effectPool_ = nullptr;
    Version maxPixelShaderVersion_{3, 0};
    Version maxVertexShaderVersion_{3, 0};
};

// The process's manager: made on first use with its stored settings.
EffectManager* GetEffectManager();

} // namespace zo

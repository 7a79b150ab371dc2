/*
 * Keeps the state that effects have in common: a D3DX effect pool, an include handler, shader
 * version limits, numbers for technique type names and order indices. Type numbers and the indices
 * of listed files are given out once and kept, while an unlisted effect takes an index from the
 * same allocator through GetOrderIndex and returns it through ReleaseOrderIndex. The version
 * limits are stored as number pairs, set from text and read back as text or as version words.
 */
#include "engine/render/zoEffectManager.h"

#include "base/xFormat.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoShaderVersionTest.h"

#include <climits>

namespace zo {

namespace {

x::ContextPtr<EffectManager> manager;

// One "%d" as the C library reads it: blanks, a sign, digits. False when no digit
// stands there. A number too large for an int is held at the int's limit.
bool ScanInt(const std::u16string& text, size_t& at, int32_t& value)
{
    size_t i = at;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    const size_t digits = i;
    int64_t number = 0;
    // Digits past the limit are consumed but not added. The number stops growing once it is above
    // INT_MAX, so it stays below about ten times that and cannot overflow 64 bits.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        if (number <= INT_MAX)
            number = number * 10 + (text[i] - u'0');
    if (i == digits)
        return false;
    if (negative)
        number = -number;
    // With 99999999999 the sum stops at 9999999999 and is held at INT_MAX; with a minus sign
    // before it the result is INT_MIN.
    value = int32_t(number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : number);
    // The position moves only on success, so a failed scan leaves both at and value as they were.
    at = i;
    return true;
}

// "%d.%d": what was read before the first mismatch is kept.
template <class V>
void ScanVersion(const std::u16string& text, V& version)
{
    // "2.1" sets both numbers, "2" or "2.x" sets major and keeps the old minor, and "x" changes
    // nothing.
    size_t at = 0;
    if (!ScanInt(text, at, version.major))
        return;
    if (at >= text.size() || text[at] != u'.')
        return;
    ++at;
    ScanInt(text, at, version.minor);
}

} // namespace

EffectManager* GetEffectManager() { return manager.Get(); }

void EffectManager::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectManager", &x::NewObject<EffectManager>);
    cls.AddProtectedProperty(u"MaxPixelShaderVersion", &EffectManager::GetMaxPixelShaderText,
                             &EffectManager::SetMaxPixelShaderText,
                             u"Ограничение максимальной версии пиксельных шейдеров");
    cls.AddProtectedProperty(u"MaxVertexShaderVersion", &EffectManager::GetMaxVertexShaderText,
                             &EffectManager::SetMaxVertexShaderText,
                             u"Ограничение максимальной версии вертексных шейдеров");
}

EffectManager::EffectManager() : include_(std::make_unique<EffectInclude>())
{
    // The pointer is put back to null on failure because the destructor releases whatever it
    // holds.
    if (pf::D3DXCreateEffectPool(&effectPool_) < 0)
        effectPool_ = nullptr;
}

EffectManager::~EffectManager()
{
    if (effectPool_)
        effectPool_->Release();
}

std::optional<uint32_t> EffectManager::GetTechniqueIndex(const std::u16string& typeName, uint32_t complexity)
{
    // Each type owns three consecutive indices, for complexities 0 to 2; a 3 would land on the
    // first index of the next type.
    if (complexity > 2)
        return std::nullopt;
    auto found = techniqueTypes_.find(typeName);
    if (found == techniqueTypes_.end()) {
        // The new number is the name's position in typeNames_, so the map and the vector must grow
        // together or GetTechniqueTypeName would give the wrong name.
        found = techniqueTypes_.emplace(typeName, uint32_t(typeNames_.size())).first;
        typeNames_.push_back(typeName);
    }
    // The type numbered 1 at complexity 2 gives 1 * 3 + 2 = 5; dividing an index by 3 gives the
    // type number back.
    return found->second * 3 + complexity;
}

std::u16string EffectManager::GetTechniqueTypeName(uint32_t number) const
{
    return number < typeNames_.size() ? typeNames_[number] : std::u16string();
}

void EffectManager::SetEffectsOrder(const std::vector<x::H<EffectOrderInfo>>& order)
{
    // Names already in the map are skipped, so a later call adds new files without renumbering the
    // old ones.
    for (const x::H<EffectOrderInfo>& entry : order)
        if (entry && !effectOrder_.count(entry->filename))
            effectOrder_.emplace(entry->filename, orderIds_.Allocate());
}

int32_t EffectManager::GetOrderIndex(const Effect* effect)
{
    if (!effect)
        return 0;
    auto found = effectOrder_.find(effect->GetFileName());
    // An unlisted effect gets a different index at each call, so the caller must keep the one it
    // got: ReleaseOrderIndex reads it back from the effect.
    return found != effectOrder_.end() ? found->second : orderIds_.Allocate();
}

void EffectManager::ReleaseOrderIndex(const Effect* effect)
{
    // A listed file's index is shared by the effects made from that file and belongs to
    // effectOrder_. Freeing it would let the allocator give the same number to another effect.
    if (effect && !effectOrder_.count(effect->GetFileName()))
        orderIds_.Free(effect->GetOrderIndex());
}

uint32_t EffectManager::GetMaxPixelShaderVersion() const
{
    return PixelShaderVersion(maxPixelShaderVersion_.major, maxPixelShaderVersion_.minor);
}

uint32_t EffectManager::GetMaxVertexShaderVersion() const
{
    return VertexShaderVersion(maxVertexShaderVersion_.major, maxVertexShaderVersion_.minor);
}

std::u16string EffectManager::GetMaxPixelShaderText() const
{
    return x::FormatString(u"%d.%d", maxPixelShaderVersion_.major, maxPixelShaderVersion_.minor);
}

void EffectManager::SetMaxPixelShaderText(std::u16string text) { ScanVersion(text, maxPixelShaderVersion_); }

std::u16string EffectManager::GetMaxVertexShaderText() const
{
    return x::FormatString(u"%d.%d", maxVertexShaderVersion_.major, maxVertexShaderVersion_.minor);
}

void EffectManager::SetMaxVertexShaderText(std::u16string text) { ScanVersion(text, maxVertexShaderVersion_); }

} // namespace zo

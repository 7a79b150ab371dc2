/*
 * Reorders a queue's element pointers in place. Both real sorts work alike: compute a key for each
 * element once, sort pairs of key and pointer, then write the pointers back over the same vector.
 * The base class does nothing, so a queue using it keeps its order.
 */
#include "engine/render/zoSortingAlgorithm.h"

#include "engine/render/zoEffect.h"
#include "engine/render/zoLightFilter.h"
#include "engine/render/zoRenderQueueElement.h"
#include "engine/render/zoMaterial.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace zo {

namespace {

using V3 = x::Vector3_<float>;

// Null sorts first among equal earlier parts, as the null address would.
uint64_t SerialOf(const x::BasicObject* object) { return object ? object->GetSerial() : 0; }

// The defaulted comparison goes through the fields in declaration order, so moving a field changes
// the sorting priority.
struct EffectKey {
    uint32_t order;
    uint64_t technique, material, filter, element;
    auto operator<=>(const EffectKey&) const = default;
};

// Takes the effect from the material directly, so an override of the element's GetEffect has no
// influence on the order.
EffectKey KeyOf(RenderQueueElement* element)
{
    Material* material = element->GetMaterial();
    Effect* effect = material ? material->GetEffect() : nullptr;
    return {effect ? uint32_t(effect->GetOrderIndex()) : 0xFFFFFFFFu, SerialOf(element->technique),
            SerialOf(material), SerialOf(element->lightFilter), SerialOf(element)};
}

// The root is left out because it does not change the order: distances 3 and 4 compare as 9 and
// 16.
float SquaredDistance(const V3& a, const V3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

void SortingAlgorithm::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"SortingAlgorithm", &x::NewObject<SortingAlgorithm>);
}

void SortingAlgorithm::Sort(std::vector<RenderQueueElement*>&) {}

void EffectSortingAlgorithm::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"EffectSortingAlgorithm", &x::NewObject<EffectSortingAlgorithm>);
}

void EffectSortingAlgorithm::Sort(std::vector<RenderQueueElement*>& elements)
{
    // The keys are read once: an element's material and effect are virtual calls.
    std::vector<std::pair<EffectKey, RenderQueueElement*>> keyed;
    keyed.reserve(elements.size());
    for (RenderQueueElement* element : elements)
        keyed.emplace_back(KeyOf(element), element);
    // std::sort does not keep equal keys in their old order; the element's serial in last place
    // separates elements that agree in everything else.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        elements[i] = keyed[i].second;
}

void DistanceSortingAlgorithm::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"DistanceSortingAlgorithm", &x::NewObject<DistanceSortingAlgorithm>);
}

void DistanceSortingAlgorithm::Sort(std::vector<RenderQueueElement*>& elements)
{
    const V3 eye = GetCameraEye();
    std::vector<std::pair<float, RenderQueueElement*>> keyed;
    keyed.reserve(elements.size());
    for (RenderQueueElement* element : elements)
        keyed.emplace_back(SquaredDistance(element->GetPosition(), eye), element);
    // Compares the distance alone, so elements equally far from the eye may end in either order.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        elements[i] = keyed[i].second;
}

} // namespace zo

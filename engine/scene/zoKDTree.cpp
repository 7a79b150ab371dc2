#include "engine/scene/zoKDTree.h"

#include "engine/scene/zoNode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace zo {

namespace {

// No split is tried along an axis whose objects span less than this.
constexpr float kMinExtent = 0.0001f;
// A split whose boxes overlap by more than the whole range is never taken.
constexpr float kWorstCost = 4.0f;

uint32_t FloatBits(float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    return bits;
}

float Axis(const x::Vector3_<float>& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

uint32_t CeilPowerOfTwo(uint32_t n) { return std::bit_ceil(n); }

// The axes by decreasing extent, with the ties settled as the trees on disk expect.
std::array<int, 3> AxisOrder(const x::Vector3_<float>& e)
{
    const float dx = e.x, dy = e.y, dz = e.z;
    if (dy < dx) {
        if (dy > dz)
            return {0, 1, 2};
        return dx > dz ? std::array<int, 3>{0, 2, 1} : std::array<int, 3>{2, 0, 1};
    }
    if (dy < dz)
        return {2, 1, 0};
    return dx < dz ? std::array<int, 3>{1, 2, 0} : std::array<int, 3>{1, 0, 2};
}

} // namespace

uint32_t KDTree::WordCount(uint32_t n)
{
    if (n == 0)
        return 0;
    uint64_t b = 1;
    uint32_t r = n;
    while (r > 1) {
        const uint32_t c = CeilPowerOfTwo(r);
        r = r - c / 2;
        b = 2 * b;
        if (c / 4 < r)
            b = b + 1;
        else
            r = c / 2;
    }
    return uint32_t(b + 1);
}

float KDTree::Bound(uint32_t word)
{
    float f = 0;
    std::memcpy(&f, &word, 4);
    return f;
}

void KDTree::Build()
{
    if (objects.empty()) {
        words.clear();
        return;
    }
    words.assign(WordCount(uint32_t(objects.size())), 0);
    BuildRange(1, 0, uint32_t(objects.size() - 1));
    TakeBounds();
}

void KDTree::TakeBounds()
{
    bounds = {{kHugeCoordinate, kHugeCoordinate, kHugeCoordinate}, {-kHugeCoordinate, -kHugeCoordinate, -kHugeCoordinate}};
    for (const x::H<Node>& object : objects)
        if (object)
            bounds.Extend(object->GetWorldBox());
}

void KDTree::BuildRange(uint32_t a, uint32_t first, uint32_t last)
{
    auto boxOf = [this](uint32_t i) { return objects[i] ? objects[i]->GetWorldBox() : x::Box_<float>{}; };
    while (first != last) {
        const uint32_t k = last - first + 1;
        const uint32_t p = CeilPowerOfTwo(k);
        const uint32_t mid = first + p / 2 - 1;

        std::vector<x::Box_<float>> boxes(k);
        for (uint32_t i = 0; i < k; ++i)
            boxes[i] = boxOf(first + i);
        x::Box_<float> range{boxes[0].min, boxes[0].min};
        for (const x::Box_<float>& b : boxes) {
            range.Include(b.min);
            range.Include(b.max);
        }
        const x::Vector3_<float> extent = range.max - range.min;
        const std::array<int, 3> order = AxisOrder(extent);

        // By the boxes' centres: ordered by their sizes the two halves would each span
        // the whole range and the walks could cull nothing. Stable, so that a build is
        // reproducible.
        auto sortOn = [&](int axis) {
            std::vector<std::pair<x::H<Node>, x::Box_<float>>> items(k);
            for (uint32_t i = 0; i < k; ++i)
                items[i] = {objects[first + i], boxes[i]};
            std::stable_sort(items.begin(), items.end(), [axis](const auto& u, const auto& v) {
                return (Axis(u.second.max, axis) + Axis(u.second.min, axis)) * 0.5f <
                       (Axis(v.second.max, axis) + Axis(v.second.min, axis)) * 0.5f;
            });
            for (uint32_t i = 0; i < k; ++i) {
                objects[first + i] = items[i].first;
                boxes[i] = items[i].second;
            }
        };

        float best = kWorstCost;
        int axis = order[0];
        // Coincident objects keep the range's own bounds, so that both sides stay reachable.
        float leftMax = Axis(range.max, axis), rightMin = Axis(range.min, axis);
        for (int candidate : order) {
            const float e = Axis(extent, candidate);
            if (!(e > kMinExtent))
                continue;
            sortOn(candidate);
            float lm = -kHugeCoordinate, rm = kHugeCoordinate;
            for (uint32_t i = 0; i < k; ++i) {
                if (first + i <= mid)
                    lm = std::max(lm, Axis(boxes[i].max, candidate));
                else
                    rm = std::min(rm, Axis(boxes[i].min, candidate));
            }
            const float cost = ((lm - Axis(range.min, candidate)) + (Axis(range.max, candidate) - rm)) / e;
            if (cost < best) {
                best = cost;
                axis = candidate;
                leftMax = lm;
                rightMin = rm;
            }
        }
        sortOn(axis);

        words[a] = (words[a] & ~3u) | uint32_t(axis);
        words[2 * a] = FloatBits(leftMax);
        BuildRange(2 * a, first, mid);
        words[2 * a + 1] = FloatBits(rightMin);
        a = 2 * a + 1;
        first = mid + 1;
    }
    words[a] = first * 4 + 3;
}

bool KDTree::IsValid() const
{
    const size_t n = objects.size();
    if (n == 0 || words.size() != WordCount(uint32_t(n)))
        return false;
    // Every leaf in range and every inner word with both children inside the array; the
    // leaves together name each object once.
    std::vector<bool> seen(n, false);
    std::vector<uint32_t> pending{1};
    size_t leaves = 0;
    while (!pending.empty()) {
        const uint32_t a = pending.back();
        pending.pop_back();
        if (a >= words.size())
            return false;
        const uint32_t word = words[a];
        if (IsLeaf(word)) {
            const uint32_t i = word >> 2;
            if (i >= n || seen[i])
                return false;
            seen[i] = true;
            ++leaves;
            continue;
        }
        if (uint64_t(a) * 2 + 1 >= words.size())
            return false;
        pending.push_back(2 * a + 1);
        pending.push_back(2 * a);
    }
    return leaves == n;
}

} // namespace zo

#pragma once
#include "base/xBox.h"
#include "base/xSmartPtr.h"

#include <cstdint>
#include <vector>

namespace zo {

// Beyond any scene's coordinates: the start of a bounds that grows to fit what it holds.
constexpr float kHugeCoordinate = 1e38f;

class Node;

// An implicit binary tree of bounding intervals over a list of nodes: word 1 is the
// root, the children of word a are words 2a and 2a + 1. A word whose low two bits are 3
// is a leaf holding the object at position word >> 2; any other word carries its split
// axis in the low two bits and, read as a float, its bound along the parent's axis.
class KDTree {
public:
    // The number of words the layout of n objects needs (one more than its highest index).
    static uint32_t WordCount(uint32_t n);
    static bool IsLeaf(uint32_t word) { return (word & 3) == 3; }
    static float Bound(uint32_t word);

    // Builds over `objects`; an empty list leaves no tree.
    void Build();
    // The tree covers every object and every word stays inside the arrays, so a walk can
    // trust it; false before a build, after the list changed or for a damaged load.
    bool IsValid() const;

    // The objects' boxes when the tree was built or loaded: the walks start from it, as
    // the objects of a tree do not move.
    void TakeBounds();

    std::vector<uint32_t> words;
    std::vector<x::H<Node>> objects;
    x::Box_<float> bounds;

private:
    void BuildRange(uint32_t a, uint32_t first, uint32_t last);
};

} // namespace zo

#pragma once
#include "engine/scene/collision/ceMesh.h"

#include <cstdint>

namespace ce {

// Walks a mesh's tree from node a: at an inner node, enter(axis, left word, right word,
// goLeft, goRight) decides both children before either is walked, the left first; at a
// leaf, leaf(triangle position). Words that point outside the tree or the triangles are
// skipped.
template <class Enter, class Leaf>
void WalkTree(const Mesh& mesh, uint32_t a, Enter& enter, Leaf& leaf)
{
    if (a >= mesh.tree.size())
        return;
    const uint32_t word = mesh.tree[a];
    if (Mesh::IsLeaf(word)) {
        const uint32_t t = word >> 2;
        if (t < mesh.triangles.size())
            leaf(static_cast<int32_t>(t));
        return;
    }
    const uint64_t left = uint64_t(a) * 2;
    if (left + 1 >= mesh.tree.size())
        return;
    bool goLeft = false, goRight = false;
    enter(static_cast<int>(word & 3), mesh.tree[left], mesh.tree[left + 1], goLeft, goRight);
    if (goLeft)
        WalkTree(mesh, static_cast<uint32_t>(left), enter, leaf);
    if (goRight)
        WalkTree(mesh, static_cast<uint32_t>(left + 1), enter, leaf);
}

// Both trees at once: A's tree is descended until it reaches a leaf, whose triangle then
// meets B's whole tree (`atLeafA(i)`); a B that is a single leaf instead meets A's subtree
// under the current node (`atLeafB(j, a)`).
template <class LeafA, class LeafB>
void WalkDual(const Mesh& A, const Mesh& B, uint32_t a, LeafA& atLeafA, LeafB& atLeafB)
{
    if (a >= A.tree.size())
        return;
    const uint32_t word = A.tree[a];
    if (Mesh::IsLeaf(word)) {
        const uint32_t i = word >> 2;
        if (i < A.triangles.size())
            atLeafA(static_cast<int32_t>(i));
        return;
    }
    if (Mesh::IsLeaf(B.tree[1])) {
        const uint32_t j = B.tree[1] >> 2;
        if (j < B.triangles.size())
            atLeafB(static_cast<int32_t>(j), a);
        return;
    }
    WalkDual(A, B, 2 * a, atLeafA, atLeafB);
    WalkDual(A, B, 2 * a + 1, atLeafA, atLeafB);
}

// Which children reach into [lo, hi] along the node's axis, each bound shifted by its
// own amount; leaves are always entered.
inline void EnterChildren(uint32_t leftWord, uint32_t rightWord, float leftShift, float rightShift, float lo, float hi,
                          bool& goLeft, bool& goRight)
{
    goLeft = Mesh::IsLeaf(leftWord) || Mesh::Bound(leftWord) + leftShift > lo;
    goRight = Mesh::IsLeaf(rightWord) || Mesh::Bound(rightWord) + rightShift < hi;
}

} // namespace ce

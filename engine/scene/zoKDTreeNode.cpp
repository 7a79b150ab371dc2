/*
 * Draws a list of scene objects and answers line, segment and collision queries on them by
 * descending an implicit tree of interval boxes. The queries enter through WalkAll, which starts
 * at word 1, or goes through the plain list when there is no tree. Rendering has its own descent,
 * since a box wholly in view needs no tests below it. Leaf words name objects by position, so
 * `words`, `objects` and `bounds` must belong together: removal drops the words, and loading
 * checks them once the objects are read.
 */
#include "engine/scene/zoKDTreeNode.h"

#include "base/xClone.h"
#include "base/xException.h"
#include "base/xLogOutput.h"
#include "engine/scene/collision/ceContact.h"
#include "engine/scene/collision/ceQueries.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoFrustum.h"
#include "engine/scene/zoSceneFile.h"

#include <algorithm>

namespace zo {

namespace {


void SetAxis(x::Vector3_<float>& v, uint32_t axis, float value) { (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value; }

// Points on a face count as inside.
bool Contains(const x::Box_<float>& b, const x::Vector3_<float>& p)
{
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z && p.z <= b.max.z;
}

// Descends from word a into the children whose interval box passes `test`, running `leaf`
// on the objects reached; both sides are visited, the results ORed. Words that point
// outside the arrays are skipped.
template <class Test, class Leaf>
bool Walk(const KDTree& tree, uint32_t a, const x::Box_<float>& box, Test& test, Leaf& leaf)
{
    // Word a must exist: callers start at 1 with at least two words, or have checked both children
    // against the size.
    const uint32_t word = tree.words[a];
    if (KDTree::IsLeaf(word)) {
        // Word 23 is 5 * 4 + 3, so it names object 5. An empty handle there counts as no hit.
        const uint32_t i = word >> 2;
        return i < tree.objects.size() && tree.objects[i] && leaf(tree.objects[i].GetPtr());
    }
    // In 64 bits, doubling a large index cannot wrap round and slip under the size check.
    const uint64_t left = uint64_t(a) * 2;
    if (left + 1 >= tree.words.size())
        return false;
    const uint32_t axis = word & 3;
    // Each child keeps its parent's box except for one face: the left child's word replaces the
    // maximum along the axis, the right child's the minimum. With x from 0 to 10 and bounds 6 and
    // 4, the children span 0 to 6 and 4 to 10, so they may overlap.
    x::Box_<float> leftBox = box, rightBox = box;
    SetAxis(leftBox.max, axis, KDTree::Bound(tree.words[left]));
    SetAxis(rightBox.min, axis, KDTree::Bound(tree.words[left + 1]));
    // The recursive call stands to the left of || below, so a hit on one side never short-circuits
    // the visit to the other.
    bool hit = false;
    // A leaf's word carries no bound, which makes the box just derived for it meaningless; leaves
    // are therefore entered without the test.
    if (KDTree::IsLeaf(tree.words[left]) || test(leftBox))
        hit = Walk(tree, uint32_t(left), leftBox, test, leaf) || hit;
    if (KDTree::IsLeaf(tree.words[left + 1]) || test(rightBox))
        hit = Walk(tree, uint32_t(left + 1), rightBox, test, leaf) || hit;
    return hit;
}

// Every object below word a, drawn without a test.
void DrawAll(const KDTree& tree, uint32_t a)
{
    const uint32_t word = tree.words[a];
    if (KDTree::IsLeaf(word)) {
        const uint32_t i = word >> 2;
        if (i < tree.objects.size() && tree.objects[i])
            tree.objects[i]->RenderPass();
        return;
    }
    const uint64_t left = uint64_t(a) * 2;
    if (left + 1 >= tree.words.size())
        return;
    DrawAll(tree, uint32_t(left));
    DrawAll(tree, uint32_t(left + 1));
}

// The frustum walk below a word whose interval box may meet the view. A child whose box
// lies wholly in view is drawn whole without a test, as every box below lies inside that
// one; the boxes that hold others are culled by the coarse test, the objects by the full.
void RenderWalk(const KDTree& tree, uint32_t a, const x::Box_<float>& box, const Frustum& frustum)
{
    const uint32_t word = tree.words[a];
    if (KDTree::IsLeaf(word)) {
        const uint32_t i = word >> 2;
        Node* object = i < tree.objects.size() ? tree.objects[i].GetPtr() : nullptr;
        // The object's own box decides here, as the interval box passed down to a leaf means
        // nothing.
        if (object && frustum.TestBox(object->GetWorldBox()))
            object->RenderPass();
        return;
    }
    const uint64_t left = uint64_t(a) * 2;
    if (left + 1 >= tree.words.size())
        return;
    const uint32_t axis = word & 3;
    // The order matters: leaves go first because their box is not usable, and containment comes
    // before the coarse test so that a box wholly in view takes the path without tests.
    auto visit = [&](uint32_t at, const x::Box_<float>& childBox) {
        if (KDTree::IsLeaf(tree.words[at]))
            RenderWalk(tree, at, childBox, frustum);
        else if (frustum.ContainsBox(childBox))
            DrawAll(tree, at);
        else if (frustum.MayTouchBox(childBox))
            RenderWalk(tree, at, childBox, frustum);
    };
    x::Box_<float> child = box;
    SetAxis(child.max, axis, KDTree::Bound(tree.words[left]));
    visit(uint32_t(left), child);
    // Start again from the parent's box, or the right child would keep the maximum set for the
    // left one.
    child = box;
    SetAxis(child.min, axis, KDTree::Bound(tree.words[left + 1]));
    visit(uint32_t(left + 1), child);
}

// Runs `leaf` on the objects whose enclosing boxes pass `test` and returns whether one of them
// reported a hit. Without a tree `test` is not called, so `leaf` must be correct for objects of
// the list wherever they lie.
template <class Test, class Leaf>
bool WalkAll(KDTreeNode& node, Test test, Leaf leaf)
{
    if (node.words.size() < 2) {
        // No tree: every object by itself (a copy, should a leaf change the list).
        const std::vector<x::H<Node>> objects = node.objects;
        bool hit = false;
        for (const x::H<Node>& object : objects)
            if (object)
                hit = leaf(object.GetPtr()) || hit;
        return hit;
    }
    // The root box itself is not tested; the first tests are on the children of word 1.
    return Walk(node, 1, node.bounds, test, leaf);
}

const bool kKDTreeNodeRegistered = RegisterNodeKind(KDTreeNodeID, [] { return static_cast<Node*>(new KDTreeNode); }, false);

} // namespace

// The proxy is not copied: its default initializer points it at this node's own list rather than
// the source's.
KDTreeNode::KDTreeNode(const KDTreeNode& other) : KDTree(other), x::ImplementType<KDTreeNode, Node>(other)
{
    (void)kKDTreeNodeRegistered;
}

KDTreeNode::~KDTreeNode() = default;

// Objects set through reflection go through AddObjectNode, so they become children as well as
// entries of the list.
void KDTreeNode::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"KDTreeNode", &x::NewObject<KDTreeNode>);
    cls.AddChildHandleList(u"objects", &KDTreeNode::objectsProxy_, &KDTreeNode::AddObjectNode);
}

x::ManipulatedObject* KDTreeNode::Clone() const { return x::CloneObject(this); }

// Computed from the objects' present boxes, not from `bounds`. With no objects the result stays
// inverted, its minimum above its maximum.
x::Box_<float> KDTreeNode::GetWorldBox()
{
    x::Box_<float> box{{kHugeCoordinate, kHugeCoordinate, kHugeCoordinate}, {-kHugeCoordinate, -kHugeCoordinate, -kHugeCoordinate}};
    for (const x::H<Node>& object : objects)
        if (object)
            box.Extend(object->GetWorldBox());
    return box;
}

// Appending leaves the positions of the earlier objects, which leaf words refer to, unchanged.
void KDTreeNode::AddChild(Node* child)
{
    if (!child)
        return;
    Node::AddChild(child);
    objects.emplace_back(child);
}

void KDTreeNode::RemoveChild(Node* child)
{
    if (!child)
        return;
    // Holds the child alive while both lists let go of it.
    x::H<Node> keep(child);
    Node::RemoveChild(child);
    const auto found = std::find_if(objects.begin(), objects.end(), [child](const x::H<Node>& o) { return o.GetPtr() == child; });
    if (found != objects.end())
        objects.erase(found);
    // Erasing shifts the later positions: with object 2 gone, object 3 becomes 2, yet word 15
    // would still name 3.
    words.clear();
}

void KDTreeNode::RenderPass()
{
    Camera* camera = Camera::current.Get();
    Frustum* frustum = camera ? camera->GetFrustum() : nullptr;
    if (!frustum)
        throw x::Exception(u"No current frustrum! KDTreeNode not built!");
    RenderVisible(*frustum);
}

void KDTreeNode::RenderVisible(const Frustum& frustum)
{
    // WalkAll takes its list branch here, so the box test passed in goes unused, and the result is
    // dropped.
    if (words.size() < 2) {
        WalkAll(
            *this, [](const x::Box_<float>&) { return true; },
            [&](Node* object) {
                if (frustum.TestBox(object->GetWorldBox()))
                    object->RenderPass();
                return false;
            });
        return;
    }
    // RenderWalk expects a box already found to touch the view, so the root is tested here.
    if (frustum.ContainsBox(bounds))
        DrawAll(*this, 1);
    else if (frustum.MayTouchBox(bounds))
        RenderWalk(*this, 1, bounds, frustum);
}

bool KDTreeNode::IntersectsLine(const ce::LineSegment& line, Node* skip)
{
    return WalkAll(
        *this, [&](const x::Box_<float>& box) { return Contains(box, line.from) || Contains(box, line.to); },
        [&](Node* object) { return object != skip && object->IntersectsLine(line, nullptr); });
}

// The segment's bounds are read afresh at each box rather than copied, and a hit does not end the
// walk: later objects get the same segment and result.
bool KDTreeNode::IntersectSegment(ce::Segment* segment, x::H<ce::Object>* result)
{
    if (!segment)
        return false;
    return WalkAll(
        *this, [&](const x::Box_<float>& box) { return x::Intersects(box, segment->bounds); },
        [&](Node* object) { return object->IntersectSegment(segment, result); });
}

bool KDTreeNode::CollideWith(ce::Object* other, NodeIntersectInfo* info)
{
    if (!other)
        return false;
    // Taken once for the whole walk; without `info` the sweep time is 0.
    const x::Box_<float> bounds = other->GetSweptBounds(info ? info->time : 0.0f);
    return WalkAll(
        *this, [&](const x::Box_<float>& box) { return x::Intersects(box, bounds); },
        [&](Node* object) { return object->CollideWith(other, info); });
}

bool KDTreeNode::ResolveAgainst(ce::Object* other, ce::ResolveParams* params)
{
    if (!other)
        return false;
    // The box read next is only current once the object's data is valid.
    if (!other->validData)
        other->UpdateData();
    // A copy, so the margin along directionA does not alter the object's own box.
    x::Box_<float> bounds = other->aabb;
    if (params)
        bounds += params->directionA * params->margin;
    return WalkAll(
        *this, [&](const x::Box_<float>& box) { return x::Intersects(box, bounds); },
        [&](Node* object) { return object->ResolveAgainst(other, params); });
}

void KDTreeNode::Enumerate(x::Enumerator<Node>* enumerator)
{
    enumerator->Visit(this);
    // Iterating over a copy lets a visitor change the node's list without upsetting the loop.
    const std::vector<x::H<Node>> list = objects;
    for (const x::H<Node>& object : list)
        if (object)
            enumerator->Visit(object.GetPtr());
}

void KDTreeNode::LoadChunks(SffReader& reader)
{
    // The words are checked against the bytes that remain before any is held.
    const uint32_t count = reader.ReadCount(0);
    // The count includes the unused word 0, which the file does not hold: a count of 8 means 7
    // words, or 28 bytes.
    if (count > 0)
        reader.ExpectBytes(uint64_t(count - 1) * 4);
    std::vector<uint32_t> stored(count, 0);
    for (uint32_t i = 1; i < count; ++i)
        reader.GetStream() >> stored[i];
    for (;;) {
        reader.ReadChunkId();
        if (reader.GetChunkId() == CloseID)
            break;
        if (!Node::ReadChunk(reader))
            reader.ThrowChunkError(u"Invalid child of Node");
    }
    // The words can be checked only now that the objects they name are in the list. A count of 0
    // leaves the node without a tree.
    words = std::move(stored);
    if (count == 0)
        return;
    // The objects have just been read: their boxes are those of their own chunks.
    for (const x::H<Node>& object : objects)
        if (object)
            object->Update();
    TakeBounds();
    if (!IsValid()) {
        x::LogOutput(u"^3Warning: KDTreeNode " + name + u" holds a damaged tree; built again\n");
        KDTree::Build();
    }
}

// Writes what LoadChunks reads: the count with word 0 included, the words from 1 on, then the
// chunks up to the close id.
void KDTreeNode::Save(SffWriter& writer)
{
    writer.OpenChunk(KDTreeNodeID);
    x::Stream& out = writer.GetStream();
    out << uint32_t(words.size());
    for (size_t i = 1; i < words.size(); ++i)
        out << words[i];
    if (!name.empty()) {
        writer.OpenChunk(NameID);
        out << name;
        writer.CloseChunk();
    }
    SaveChildren(writer);
    writer.CloseChunk();
}

void KDTreeNode::SaveChildren(SffWriter& writer)
{
    // Loading appends children in file order and leaf words name them by position, so the children
    // are rewritten in the order of `objects`.
    childs_.clear();
    for (const x::H<Node>& object : objects)
        childs_.push_back(object);
    for (const x::H<Node>& child : childs_)
        if (child)
            child->Save(writer);
}

} // namespace zo

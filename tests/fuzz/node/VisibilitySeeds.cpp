/*
 * Writes files for the two node kinds that organise visibility, a KD tree and a PVS node. One file
 * comes from live objects that are filled, indexed and then saved. The others are built by hand
 * with indices or counts that do not fit the data behind them. The PVS helpers leave their chunks
 * open, so the code that uses them adds the set count and the closes.
 */
#include "tests/fuzz/node/VisibilitySeeds.h"

#include "engine/anim/zoMatrixC.h"
#include "engine/scene/zoKDTreeNode.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoPVSNode.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/node/NodeBytes.h"
#include "tests/support/SffBuilder.h"

namespace fuzz {

namespace {

// Places the node at x on the first axis. Update runs after the controller is set, so the position
// has been applied before a caller builds a tree over the nodes.
x::H<zo::Node> Placed(zo::Node* node, float x)
{
    x::H<zo::MatrixC> control(new zo::MatrixC);
    control->SetMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1});
    node->SetControl(control.GetPtr());
    node->Update();
    return x::H<zo::Node>(node);
}

// A set's fields: the point, the cell, then the indices with their count.
test::SffBuilder& Set(test::SffBuilder& b, std::initializer_list<int32_t> indices)
{
    // The count is taken from the list, so a set made here has the right length and only its index
    // values can be wrong.
    b.Vector(0, 0, 0).Int32(0).Int32(0).Int32(0).Int32(int32_t(indices.size()));
    for (int32_t i : indices)
        b.Int32(i);
    return b;
}

// A PVS node chunk with its data chunk: no mesh nodes unless given, then the sets.
test::SffBuilder& PVSHead(test::SffBuilder& b, int32_t meshes)
{
    // Two chunks are opened and left open. With the outer node around them, a caller needs three
    // closes after its sets.
    b.Id(zo::PVSNodeID).Id(zo::PVSDataID).Int32(1).Int32(1).Int32(1).Int32(0);
    b.Floats({-1, -1, -1, 1, 1, 1, 2, 2, 2}).Int32(meshes);
    for (int32_t i = 0; i < meshes; ++i)
        b.Id(zo::MeshNodeID).Close();
    return b;
}

} // namespace

void WriteVisibilitySeeds(const std::string& folder)
{
    x::H<zo::Node> root(new zo::Node);
    x::H<zo::KDTreeNode> tree(new zo::KDTreeNode);
    tree->name = u"KDTreeNode";
    // Five children at x = 0, 3, 6, 9 and 12. They are spaced apart so that the tree has something
    // to divide, and they must be added before Build.
    for (int i = 0; i < 5; ++i)
        tree->AddChild(Placed(new zo::Node, float(i * 3)).GetPtr());
    tree->KDTree::Build();
    root->AddChild(tree.GetPtr());

    x::H<zo::PVSNode> pvs(new zo::PVSNode);
    // The box is 10 wide on each axis, and steps of 2 divide it into the 5 cells given as the grid
    // size.
    pvs->aabbPVSBox = {{-5, -5, -5}, {5, 5, 5}};
    pvs->stepSize = {2, 2, 2};
    pvs->gridSize = {5, 5, 5};
    for (int i = 0; i < 2; ++i) {
        x::H<zo::Node> mesh = Placed(new zo::MeshNode, float(i));
        // The same mesh goes into the list that the sets index and among the children, so it is
        // both a visibility target and part of the tree.
        pvs->meshNodes.push_back(mesh);
        pvs->AddChild(mesh.GetPtr());
    }
    for (int i = 0; i < 2; ++i) {
        x::H<zo::PVSNode::VisibleSet> set(new zo::PVSNode::VisibleSet);
        set->cell = {i, 0, 0};
        // The point follows the cell by the step of 2: cell 0 at x = 0, cell 1 at x = 2.
        set->vPosition = {float(i) * 2, 0, 0};
        // The sets hold {1, 0} and {0, 1}: both meshes in either order, with indices inside the
        // list of two.
        set->visibleNodes = {1 - i, i};
        pvs->visibleSets.push_back(set);
    }
    // The index is rebuilt once the sets are in place, since it is made from them.
    pvs->RebuildCellIndex();
    root->AddChild(pvs.GetPtr());
    WriteSeed(folder, "visibility_nodes.sff", NodeBytes(*root, u"seed.sff"));

    // Words that name an object twice, past the objects, and a count of another layout.
    const std::initializer_list<int32_t> damaged[] = {{4, 0, 3, 3}, {4, 0, 3, 11}, {3, 0, 3}, {0}};
    int n = 0;
    for (const auto& words : damaged) {
        test::SffBuilder b;
        b.Id(zo::NodeID).Id(zo::KDTreeNodeID);
        for (int32_t w : words)
            b.Int32(w);
        // Two empty child nodes follow the words in each file, so only the words differ from one
        // file to the next.
        b.Id(zo::NodeID).Close().Id(zo::NodeID).Close().Close().Close();
        WriteSeed(folder, "kdtree_words_" + std::to_string(n++) + ".sff", b.Build());
    }

    test::SffBuilder pastMeshes;
    pastMeshes.Id(zo::NodeID);
    // With one mesh the only index in range is 0, and the set names 1.
    Set(PVSHead(pastMeshes, 1).Int32(1), {1}).Close().Close().Close();
    WriteSeed(folder, "pvs_index_past_meshes.sff", pastMeshes.Build());
    test::SffBuilder manySets;
    manySets.Id(zo::NodeID);
    // The count promises a million sets and the chunk closes at once, so a reader that reserves by
    // the count does so for data that is not there.
    PVSHead(manySets, 0).Int32(1000000).Close().Close().Close();
    WriteSeed(folder, "pvs_many_sets.sff", manySets.Build());
    test::SffBuilder manyIndices;
    manyIndices.Id(zo::NodeID);
    // One set is present, but its index count says two million and no index follows.
    PVSHead(manyIndices, 0).Int32(1).Vector(0, 0, 0).Int32(0).Int32(0).Int32(0).Int32(2000000).Close().Close().Close();
    WriteSeed(folder, "pvs_many_indices.sff", manyIndices.Build());
}

} // namespace fuzz

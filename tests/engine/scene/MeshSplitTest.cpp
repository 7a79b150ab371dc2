/*
 * Builds small meshes in memory and checks how a cached source mesh becomes hardware meshes, and
 * how instances with too many parts are cut up. The cache finds an entry by flag and filter group
 * content, so a repeated request gets the stored hardware mesh without filtering again. An
 * instance needs both a material and a cache before it has a hardware mesh, whose part count then
 * decides about splitting. The split tests start from a strip of four parts and check that the
 * parts come down to the limit.
 */
#include "tests/engine/render/EffectTestSupport.h"
#include "tests/engine/scene/MeshFixtures.h"
#include "tests/engine/scene/NodeFixtures.h"
#include "tests/support/ErrorText.h"

#include "engine/render/zoMaterial.h"
#include "engine/render/zoSplitMesh.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

// The mesh cache building hardware meshes on the recording device, and instances split
// while their meshes have too many parts.
namespace {

// Moves every vertex one unit along x and notes how often it ran; the first runs fail
// while failures are left.
class ShiftFilter : public zo::MeshFilter {
public:
    // A failing run is counted too, and it throws before a vertex is touched. The cast reads the
    // first float of a vertex as x, so the vertex format must begin with the position.
    void Apply(zo::SWMesh& mesh) override
    {
        ++runs;
        if (failures > 0) {
            --failures;
            throw x::Exception(u"filter failed");
        }
        for (uint32_t i = 0; i < mesh.vertexCount; ++i)
            *reinterpret_cast<float*>(mesh.Vertex(i)) += 1;
    }
    int runs = 0;
    int failures = 0;
};

// The group takes over the raw filter, so a caller's own pointer is good only while the group
// lives. Null gives an empty group.
x::H<zo::MeshFilterGroup> Group(zo::MeshFilter* filter)
{
    x::H<zo::MeshFilterGroup> group(new zo::MeshFilterGroup);
    if (filter)
        group->Add(x::H<zo::MeshFilter>(filter));
    return group;
}

// Quads side by side along x, each with a bone of its own: 25 bones fit one part.
x::H<zo::SWMesh> BonyStrip(uint32_t quads)
{
    x::H<zo::SWMesh> mesh(new zo::SWMesh);
    // A vertex is 20 bytes: 12 for the position, 4 for one float weight, 4 for the bone indices.
    // XYZB2 counts two blend values, and LASTBETA_UBYTE4 turns the last into index bytes. The copy
    // offsets below rely on this.
    mesh->SetFVF(pf::D3DFVF_XYZB2 | pf::D3DFVF_LASTBETA_UBYTE4);
    mesh->Resize(quads * 6, quads * 4);
    for (uint32_t q = 0; q < quads; ++q) {
        for (uint32_t c = 0; c < 4; ++c) {
            // Bit 0 of c picks the right side and bit 1 the top: for q = 2 the corners are (2,0),
            // (3,0), (2,1), (3,1). Quads repeat their common corners, as each vertex follows one
            // bone.
            const float p[3] = {float(q + (c & 1)), (c & 2) ? 1.0f : 0.0f, 0}, weight = 1;
            // The bone index is one byte, so beyond 256 quads it would wrap and bones would be
            // shared.
            const uint8_t bones[4] = {uint8_t(q), 0, 0, 0};
            uint8_t* v = mesh->Vertex(4 * q + c);
            std::memcpy(v, p, 12);
            std::memcpy(v + 12, &weight, 4);
            std::memcpy(v + 16, bones, 4);
        }
        const uint16_t b = uint16_t(4 * q);
        const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3), uint16_t(b + 2)};
        std::memcpy(&mesh->indices[6 * q], quad, sizeof quad);
    }
    return mesh;
}

class MeshCacheOnDevice : public rendertest::EffectFixture {
protected:
    // The vector keeps the material alive for the test; the local handle is gone once the raw
    // pointer is returned.
    zo::Material* MakeMaterial()
    {
        Write("plain.fx", rendertest::Technique("T", ""));
        x::H<zo::Material> material(new zo::Material);
        material->SetEffect(x::H<zo::Effect>(&Load(u"plain.fx")));
        materials_.push_back(material);
        return material.GetPtr();
    }
    x::H<zo::MeshInstance> Instance(zo::Material* material, zo::FilteredMeshManager* cache)
    {
        x::H<zo::MeshInstance> instance(new zo::MeshInstance);
        instance->SetMeshManager(cache);
        instance->SetMaterial(material);
        return instance;
    }
    std::vector<x::H<zo::Material>> materials_;
};

TEST_F(MeshCacheOnDevice, EntriesAreSharedPerFilterGroupAndFlag)
{
    zo::FilteredMeshManager cache(meshtest::Triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    auto* shift = new ShiftFilter;
    x::H<zo::MeshFilterGroup> shifting = Group(shift);
    // A different filter object of the same class, so a match with the first group cannot come
    // from comparing addresses.
    x::H<zo::MeshFilterGroup> alsoShifting = Group(new ShiftFilter);
    x::H<zo::MeshFilterGroup> empty = Group(nullptr);

    x::H<zo::HWMesh> plain = cache.GetFilteredHWMesh(nullptr, 0);
    ASSERT_NE(plain, nullptr);
    struct Case {
        const char* name;
        zo::MeshFilter* filter;
        uint8_t flag;
        bool samePlain;
    };
    const Case cases[] = {
        {"no filter again", nullptr, 0, true},
        {"an empty group is no filter", empty.GetPtr(), 0, true},
        {"another flag", nullptr, 1, false},
        {"a filter group", shifting.GetPtr(), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cache.GetFilteredHWMesh(c.filter, c.flag) == plain, c.samePlain);
    }
    // Five requests so far made three entries: no filter with flag 0, no filter with flag 1, and
    // the shifting group with flag 0.
    EXPECT_EQ(cache.GetInfos().size(), 3u);
    // An equal group, and the same group, find the filtered entry: the filter ran once.
    x::H<zo::HWMesh> filtered = cache.GetFilteredHWMesh(shifting.GetPtr(), 0);
    EXPECT_EQ(cache.GetFilteredHWMesh(alsoShifting.GetPtr(), 0), filtered);
    EXPECT_EQ(shift->runs, 1);
    EXPECT_EQ(cache.GetInfos().size(), 3u);
    // The filtered entry keeps its filtered copy; the source mesh stays as it was.
    const zo::FilteredMeshInfo& last = *cache.GetInfos().back();
    ASSERT_NE(last.filteredMesh, nullptr);
    // Vertex 1 starts at x = 1, so one shift gives 2 in the copy while the source keeps 1.
    EXPECT_EQ(last.filteredMesh->Position(1).x, 2);
    EXPECT_EQ(cache.GetSourceMesh()->Position(1).x, 1);
    EXPECT_EQ(cache.GetInfos().front()->filteredMesh, nullptr);
}

TEST_F(MeshCacheOnDevice, AFailedBuildIsNotKeptAndIsTriedAgain)
{
    zo::FilteredMeshManager cache(meshtest::Triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    auto* shift = new ShiftFilter;
    shift->failures = 1;
    x::H<zo::MeshFilterGroup> group = Group(shift);
    // This run uses up the single failure and throws. An entry left behind would be found by the
    // next request, and the filter would not run again.
    EXPECT_NE(test::ErrorText([&] { cache.GetFilteredHWMesh(group.GetPtr(), 0); }), u"(no error)");
    EXPECT_TRUE(cache.GetInfos().empty());
    EXPECT_NE(cache.GetFilteredHWMesh(group.GetPtr(), 0), nullptr);
    EXPECT_EQ(shift->runs, 2);
    EXPECT_EQ(cache.GetInfos().size(), 1u);
}

TEST_F(MeshCacheOnDevice, InstancesSharingACacheShareItsHardwareMeshes)
{
    zo::Material* material = MakeMaterial();
    x::H<zo::FilteredMeshManager> cache(new zo::FilteredMeshManager(meshtest::Triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})));
    x::H<zo::MeshInstance> a = Instance(material, cache.GetPtr());
    x::H<zo::MeshInstance> b = Instance(material, cache.GetPtr());
    ASSERT_NE(a->GetHWMesh(), nullptr);
    EXPECT_EQ(a->GetHWMesh(), b->GetHWMesh());
    EXPECT_EQ(cache->GetInfos().size(), 1u);
    EXPECT_EQ(a->GetPartCount(), 1);
    // Material or cache first: either order builds.
    x::H<zo::MeshInstance> c(new zo::MeshInstance);
    c->SetMaterial(material);
    EXPECT_EQ(c->GetHWMesh(), nullptr);
    c->SetMeshManager(cache.GetPtr());
    EXPECT_EQ(c->GetHWMesh(), a->GetHWMesh());
}

std::vector<std::u16string> Names(zo::Node& parent)
{
    std::vector<std::u16string> names;
    for (const x::H<zo::Node>& child : parent.GetChildren())
        names.push_back(child->name);
    std::sort(names.begin(), names.end());
    return names;
}

int32_t MostParts(zo::Node& parent)
{
    int32_t most = 0;
    for (const x::H<zo::Node>& child : parent.GetChildren())
        if (auto* mesh = x::DynamicCast<zo::MeshNode>(child.GetPtr()))
            for (const auto& instance : mesh->GetInstances())
                most = std::max(most, instance->GetPartCount());
    return most;
}

TEST_F(MeshCacheOnDevice, SplittingAddsPartSiblingsUntilNoneIsTooBig)
{
    zo::Material* material = MakeMaterial();
    struct Case {
        int32_t maxParts;
        std::vector<std::u16string> names;
    };
    // 60 bones take four parts; halving once brings both halves to three or fewer.
    const Case cases[] = {
        {4, {u"n"}},
        {3, {u"n", u"n part"}},
        {0, {}},
    };
    // Limit 4 leaves the node alone, since four parts are not above it. Limit 0 cannot be met, so
    // halving goes on down to single parts; its empty name list selects the looser name check
    // below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxParts);
        x::H<zo::Node> parent(new zo::Node);
        x::H<zo::MeshNode> node(new zo::MeshNode);
        node->name = u"n";
        node->SetControl(x::H<zo::MatrixC>(new zo::MatrixC).GetPtr());
        x::H<zo::FilteredMeshManager> cache(new zo::FilteredMeshManager(BonyStrip(60)));
        node->AddInstance(Instance(material, cache.GetPtr()).GetPtr());
        // The node needs its parent before the split, because the new halves are hung there as its
        // siblings.
        parent->AddChild(node.GetPtr());
        ASSERT_EQ(node->CountParts(), 4);
        zo::SplitMeshNode(node.GetPtr(), c.maxParts);
        const std::vector<std::u16string> names = Names(*parent);
        if (!c.names.empty()) {
            EXPECT_EQ(names, c.names);
        } else {
            // Split again and again: siblings of siblings append " part" once more.
            for (const std::u16string& name : names) {
                // Drops the leading n, then strips five characters at a time: "n part part"
                // becomes " part part", " part" and at last empty. A leftover means a badly formed
                // name.
                std::u16string rest = name.substr(1);
                while (rest.starts_with(u" part"))
                    rest.erase(0, 5);
                EXPECT_TRUE(name.starts_with(u"n") && rest.empty()) << x::ToNarrow(name);
            }
            EXPECT_NE(std::find(names.begin(), names.end(), u"n part part"), names.end());
        }
        // A mesh with triangles needs at least one part, so limit 0 is checked as if it were 1.
        EXPECT_LE(MostParts(*parent), std::max(c.maxParts, 1));
        // Every sibling carries its own controller and its share of the triangles.
        uint32_t triangles = 0;
        for (const x::H<zo::Node>& child : parent->GetChildren()) {
            auto* mesh = x::DynamicCast<zo::MeshNode>(child.GetPtr());
            ASSERT_NE(mesh, nullptr);
            ASSERT_EQ(mesh->GetInstances().size(), 1u);
            EXPECT_NE(mesh->GetControl(), nullptr);
            EXPECT_EQ(mesh->isAabb, false);
            triangles += mesh->GetInstances()[0]->GetMesh()->GetTriangleCount();
        }
        EXPECT_EQ(triangles, 120u);
        // Only limit 0 really tests the users: no instance may still be attached to the original
        // cache. For limits 3 and 4 the second condition is true anyway.
        EXPECT_TRUE(cache->GetUsers().empty() || c.maxParts >= 3);
    }
}

TEST_F(MeshCacheOnDevice, ASkinKeepsBothHalvesAndANodeWithoutParentDropsTheCopy)
{
    zo::Material* material = MakeMaterial();
    x::H<zo::Skin> skin(new zo::Skin);
    skin->AddInstance(Instance(material, x::H<zo::FilteredMeshManager>(new zo::FilteredMeshManager(BonyStrip(60))).GetPtr()).GetPtr());
    skin->SplitInstances(1);
    // A skin takes the halves into its own instance list, so no sibling nodes are involved. Four
    // parts cut to one each need more than two instances.
    EXPECT_GT(skin->GetInstances().size(), 2u);
    uint32_t triangles = 0;
    for (const auto& instance : skin->GetInstances()) {
        EXPECT_EQ(instance->GetParent(), skin.GetPtr());
        EXPECT_EQ(instance->GetPartCount(), 1);
        triangles += instance->GetMesh()->GetTriangleCount();
    }
    EXPECT_EQ(triangles, 120u);

    x::H<zo::MeshNode> alone(new zo::MeshNode);
    alone->AddInstance(Instance(material, x::H<zo::FilteredMeshManager>(new zo::FilteredMeshManager(BonyStrip(60))).GetPtr()).GetPtr());
    // With no parent there is nowhere to hang a sibling, so one instance remains, cut down until
    // it fits. The triangles are not summed here, since the dropped halves take theirs with them.
    zo::SplitMeshNode(alone.GetPtr(), 0);
    ASSERT_EQ(alone->GetInstances().size(), 1u);
    EXPECT_EQ(alone->GetInstances()[0]->GetPartCount(), 1);
    EXPECT_FALSE(zo::IsSplittingInstances());
}

} // namespace

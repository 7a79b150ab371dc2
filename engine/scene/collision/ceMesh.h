#pragma once
#include "base/xStream.h"
#include "engine/scene/collision/ceObject.h"

#include <cstdint>
#include <map>
#include <string>

namespace ce {

// A triangle mesh with a tree over its world triangles. The tree is an implicit tree in
// heap order (root word 1, children 2a and 2a + 1): a word whose low bits are 3 is a
// leaf holding a triangle position; any other word holds its split axis in the low bits
// and, as a float, its parent's bound along the parent's axis (the left child's
// largest coordinate, the right child's smallest).
class Mesh : public x::ImplementType<Mesh, Object> {
public:
    static constexpr int32_t kMarker = int32_t(0x80000000u);
    static constexpr int32_t kVersion = 2;

    std::vector<LocalTriangle> localTriangles;
    std::vector<Triangle> triangles;
    std::vector<uint32_t> tree;
    std::vector<int32_t> surfaceIds;
    std::map<int32_t, std::u16string> surfaceNames;
    bool isStatic = false;

    void BuildTree() override;
    void GetWorldTriangles(std::vector<Triangle>& out) override;
    void GetLocalTriangles(std::vector<LocalTriangle>& out) override;
    void Translate(const Vector3& v) override;
    void Save(zo::SffWriter& writer) override;
    void Load(zo::SffReader& reader) override;
    void UpdateData() override;
    int GetSurfaceId(int triangle) const override;
    int GetKind() const override { return MeshKind; }
    bool FindClosestPoint(const Vector3& point, float& maxDistance, Vector3& closest) override;

    // The payload of chunk 1401; a stored tree is checked before it is kept.
    void LoadStatic(zo::SffReader& reader);
    void SaveStatic(x::Stream& stream) const;
    void SetSurfaceId(int triangle, int surfaceId);
    void SetSurfaceName(int surfaceId);

    void BuildTriangleMap() const;
    static void ClearTriangleMap();

    bool HasTree() const { return tree.size() >= 2; }
    static bool IsLeaf(uint32_t word) { return (word & 3) == 3; }
    static float Bound(uint32_t word);

    x::ManipulatedObject* Clone() const override;
    static void DescribeClass(x::StdClass& cls);

private:
    void Build(uint32_t a, uint32_t first, uint32_t last);
    void TranslateTree(uint32_t a, const Vector3& v);
    bool CheckTree(uint32_t a) const;
};

} // namespace ce

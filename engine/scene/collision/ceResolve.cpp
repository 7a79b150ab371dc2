/*
 * Separates two overlapping colliders by gathering displacements first and moving the objects once
 * at the end. Resolve brings both objects up to date, drops pairs whose bounds are apart and picks
 * a pass by kind. The mesh passes start a ResolveState with zero offsets and hand it to each
 * triangle test they reach, by tree walk or plain loop. The stored triangles keep their old places
 * meanwhile, so tree and triangle bounds are shifted by the current offsets before they are
 * compared.
 */
#include "engine/scene/collision/ceResolve.h"

#include "engine/scene/collision/ceTreeWalk.h"

#include <utility>

namespace ce {

namespace {

void Refresh(Object& o)
{
    if (!o.validData)
        o.UpdateData();
}

x::Box_<float> Moved(x::Box_<float> box, const Vector3& offset)
{
    box += offset;
    return box;
}

// The offset child test: the walked mesh's bounds moved by its offset in the state.
auto OffsetEnter(const Vector3& offset, const x::Box_<float>& q)
{
    // Both captures are references, so the result must be called while offset and q are alive; the
    // callers use it within one statement. With an offset of 0.5, a left bound of 2 reaches a
    // query that begins at 2.2, since 2.5 > 2.2.
    return [&offset, &q](int k, uint32_t left, uint32_t right, bool& goLeft, bool& goRight) {
        const float o = Component(offset, k);
        EnterChildren(left, right, o, o, Component(q.min, k), Component(q.max, k), goLeft, goRight);
    };
}

bool BoxMesh(Box& box, Mesh& mesh, const ResolveParams& params)
{
    ResolveState state{{}, {}, box.aabb, mesh.aabb};
    bool overlap = false;
    // The |= runs the test for every triangle handed in, where || would stop at the first overlap
    // and leave later ones out of the offsets.
    auto test = [&](int32_t i) { overlap |= ResolveBoxTriangle(box, mesh, i, state, params); };
    if (mesh.HasTree()) {
        Refresh(box);
        auto enter = [&](int k, uint32_t left, uint32_t right, bool& goLeft, bool& goRight) {
            // Built afresh at each inner node, because a leaf visited earlier may have changed
            // offsetA.
            const x::Box_<float> q = Moved(box.aabb, state.offsetA);
            OffsetEnter(state.offsetB, q)(k, left, right, goLeft, goRight);
        };
        WalkTree(mesh, 1, enter, test);
    } else {
        for (size_t i = 0; i < mesh.triangles.size(); ++i)
            if (x::Intersects(Moved(mesh.triangles[i].GetBounds(), state.offsetB), state.boundsA))
                test(static_cast<int32_t>(i));
    }
    if (!overlap)
        return false;
    box.Translate(state.offsetA);
    mesh.Translate(state.offsetB);
    return true;
}

bool MeshMesh(Mesh& A, Mesh& B, const ResolveParams& params)
{
    ResolveState state{{}, {}, A.aabb, B.aabb};
    bool overlap = false;
    auto resolve = [&](int32_t i, int32_t j) { overlap |= ResolveTriangleTriangle(A, i, B, j, state, params); };
    // A walk of one mesh's tree whose inner nodes are tested against a query box that
    // may follow the offsets as they grow.
    auto walk = [&](const Mesh& walked, uint32_t from, const Vector3& walkedOffset, auto&& query, auto&& atLeaf) {
        auto enter = [&](int k, uint32_t left, uint32_t right, bool& goLeft, bool& goRight) {
            const x::Box_<float> q = query();
            OffsetEnter(walkedOffset, q)(k, left, right, goLeft, goRight);
        };
        WalkTree(walked, from, enter, atLeaf);
    };
    const bool treeA = A.HasTree(), treeB = B.HasTree();
    if (treeA && treeB) {
        // Triangle i stays fixed while B is walked from its root, node 1. Its box is taken once,
        // as the triangles have not moved yet; only the offset is read again at each node.
        auto leafA = [&](int32_t i) {
            const x::Box_<float> box = A.triangles[size_t(i)].GetBounds();
            walk(B, 1, state.offsetB, [&] { return Moved(box, state.offsetA); }, [&](int32_t j) { resolve(i, j); });
        };
        // B is a single leaf here, so the roles turn round: its one triangle makes the query and A
        // is walked from the node a that WalkDual passes on.
        auto leafB = [&](int32_t j, uint32_t a) {
            const x::Box_<float> box = B.triangles[size_t(j)].GetBounds();
            walk(A, a, state.offsetA, [&] { return Moved(box, state.offsetB); }, [&](int32_t i) { resolve(i, j); });
        };
        WalkDual(A, B, 1, leafA, leafB);
    } else if (treeA) {
        Refresh(B);
        walk(A, 1, state.offsetA, [&] { return Moved(B.aabb, state.offsetB); }, [&](int32_t i) {
            for (size_t j = 0; j < B.triangles.size(); ++j)
                resolve(i, static_cast<int32_t>(j));
        });
    } else if (treeB) {
        Refresh(A);
        walk(B, 1, state.offsetB, [&] { return Moved(A.aabb, state.offsetA); }, [&](int32_t j) {
            for (size_t i = 0; i < A.triangles.size(); ++i)
                resolve(static_cast<int32_t>(i), j);
        });
    } else {
        for (size_t i = 0; i < A.triangles.size(); ++i) {
            const x::Box_<float> boxI = Moved(A.triangles[i].GetBounds(), state.offsetA);
            if (!x::Intersects(boxI, state.boundsB))
                continue;
            for (size_t j = 0; j < B.triangles.size(); ++j)
                if (x::Intersects(Moved(B.triangles[j].GetBounds(), state.offsetB), boxI))
                    resolve(static_cast<int32_t>(i), static_cast<int32_t>(j));
        }
    }
    if (!overlap)
        return false;
    A.Translate(state.offsetA);
    B.Translate(state.offsetB);
    return true;
}

} // namespace

bool Resolve(Object* a, Object* b, ResolveParams* params)
{
    // One sliding object is enough; with none there is nothing that may be displaced.
    if (!params || !a || !b || (!a->allowSliding && !b->allowSliding))
        return false;
    Refresh(*a);
    Refresh(*b);
    if (!x::Intersects(a->GetBounds(), b->GetBounds()))
        return false;
    const int ka = a->GetKind(), kb = b->GetKind();
    if (ka == Object::BoxKind && kb == Object::BoxKind)
        return ResolveBoxBox(static_cast<Box&>(*a), static_cast<Box&>(*b), *params);
    if (ka == Object::BoxKind && kb == Object::MeshKind)
        return BoxMesh(static_cast<Box&>(*a), static_cast<Mesh&>(*b), *params);
    if (ka == Object::MeshKind && kb == Object::BoxKind) {
        // The box/mesh pass with the directions going with their objects.
        std::swap(params->directionA, params->directionB);
        const bool result = BoxMesh(static_cast<Box&>(*b), static_cast<Mesh&>(*a), *params);
        // The directions go back to their places, so the caller's params keep a's direction first.
        std::swap(params->directionA, params->directionB);
        return result;
    }
    if (ka == Object::MeshKind && kb == Object::MeshKind)
        return MeshMesh(static_cast<Mesh&>(*a), static_cast<Mesh&>(*b), *params);
    return false;
}

} // namespace ce

#pragma once
#include "base/xClassBuilder.h"
#include "base/xMatrix.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "engine/scene/sff/zoSffChunkID.h"
#include "engine/scene/zoNode.h"
#include "engine/scene/zoPhGeom.h"
#include "engine/scene/zoPhysicsBody.h"
#include "engine/scene/zoPhysicsJoint.h"
#include "platform/os/pfFiles.h"
#include "tests/support/SffBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

// What the physics tests stand on: a body as a simulation would implement one, a geometry
// that keeps what the binding gives it, and a data folder to load scenes and object files
// from.
namespace physicstest {

// Keeps what it is given; its transform is what was set last.
class RecordingBody : public x::ImplementType<RecordingBody, zo::PhysicsBody> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"TestRecordingBody", &x::NewObject<RecordingBody>); }

    void Update() override { ++updates; }
    void SetNode(zo::Node* n) override { node = n; }
    void SetTransform(const x::Matrix4x4& matrix) override
    {
        transform = matrix;
        ++transforms;
    }
    void SetName(const std::u16string& text) override { name = text; }
    void SetMass(zo::PhysicsMass* m) override { mass = m; }
    void GetTransform(x::Matrix4x4& out) const override { out = transform; }
    std::u16string GetName() const override { return name; }
    zo::PhysicsMass* GetMass() const override { return mass.GetPtr(); }

    std::u16string name;
    x::H<zo::Node> node;
    x::H<zo::PhysicsMass> mass;
    x::Matrix4x4 transform;
    int transforms = 0;
    int updates = 0;
};

// A joint that keeps its placement and the bodies it was attached to.
class RecordingJoint : public x::ImplementType<RecordingJoint, zo::PhysicsJoint> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"TestRecordingJoint", &x::NewObject<RecordingJoint>); }

    void SetTransform(const x::Matrix4x4& matrix) override
    {
        transform = matrix;
        ++transforms;
    }
    void GetTransform(x::Matrix4x4& out) const override { out = transform; }
    void Attach(zo::PhysicsBody* first, zo::PhysicsBody* second) override { attached.push_back({first, second}); }
    void Update() override { ++updates; }

    x::Matrix4x4 transform;
    int transforms = 0;
    int updates = 0;
    std::vector<std::pair<zo::PhysicsBody*, zo::PhysicsBody*>> attached;
};

// A geometry that keeps its container, node and transform, which the real shapes drop.
class RecordingGeom : public x::ImplementType<RecordingGeom, zo::PhGeom> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"TestRecordingGeom", &x::NewObject<RecordingGeom>); }

    void SetContainer(zo::PhGeom* c) override { container = c; }
    void SetTransform(const x::Matrix4x4& matrix) override
    {
        transform = matrix;
        ++transforms;
    }
    void DebugDraw(const x::Matrix4x4* parent) override { drawnUnder.push_back(parent ? *parent : x::Matrix4x4::Zero); }

    zo::PhGeom* container = nullptr;
    x::Matrix4x4 transform = x::Matrix4x4::Zero;
    int transforms = 0;
    std::vector<x::Matrix4x4> drawnUnder;
};

inline x::H<RecordingBody> Body(const std::u16string& name, const std::u16string& geomName = u"")
{
    x::H<RecordingBody> body(new RecordingBody);
    body->name = name;
    body->GeomName = geomName;
    return body;
}

template <class J = RecordingJoint>
x::H<J> Joint(const std::u16string& name, const std::u16string& body1 = u"",
                             const std::u16string& body2 = u"")
{
    x::H<J> joint(new J);
    joint->SetName(name);
    joint->SetBodyName1(body1);
    joint->SetBodyName2(body2);
    return joint;
}

// The first node of the tree with the maxName, each node before its children.
inline zo::Node* FindNode(zo::Node* root, const std::u16string& maxName)
{
    if (!root)
        return nullptr;
    if (root->maxName == maxName)
        return root;
    for (const x::H<zo::Node>& child : root->GetChildren())
        if (zo::Node* found = FindNode(child.GetPtr(), maxName))
            return found;
    return nullptr;
}

// A turn about y by the angle followed by a move: no two of these commute.
inline x::Matrix4x4 Placed(float angle, float x, float y, float z)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, x, y, z, 1};
}

inline test::SffBuilder& MatrixBytes(test::SffBuilder& b, const x::Matrix4x4& m)
{
    for (int r = 0; r < 4; ++r)
        b.Floats({m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]});
    return b;
}

// A node chunk: the maxName, then a physics control naming the class, its parameter bytes
// and the matrix.
inline test::SffBuilder& PhysicsNode(test::SffBuilder& b, const std::u16string& maxName,
                                     const std::u16string& geomClass, const x::Matrix4x4& matrix,
                                     const std::vector<uint8_t>& parameters = {})
{
    b.Id(zo::NodeID).Id(zo::AttributesID).Int32(1).WideString(u"maxName").WideString(maxName).Close();
    b.Id(zo::PhysicsControlID).WideString(geomClass).Raw(parameters);
    return MatrixBytes(b, matrix).Close().Close();
}

// A temporary data folder as the current folder, the disk as the only pack.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        pf::SetCurrentFolder(folder.Native());
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    }
    void TearDown() override { x::g_PackManager.Reset(); }

    test::TempFolder folder;
};

} // namespace physicstest

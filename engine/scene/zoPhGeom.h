#pragma once
#include "base/xClassBuilder.h"
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "engine/scene/zoNode.h"

#include <string>
#include <vector>

namespace zo {

class PhysicsBody;
class SffReader;
class SffWriter;

// A named collision shape of the physics description: it belongs to a body by name and
// stands for a scene node. Here it is a description only, loaded, saved and drawn for
// debugging; the binding operations keep nothing until a simulation holds the shapes.
class PhGeom : public x::ImplementType<PhGeom> {
public:
    static void DescribeClass(x::StdClass& cls);

    // Each kind reads and writes its own parameters; the base has none.
    virtual void Load(SffReader& reader) { (void)reader; }
    virtual void Save(SffWriter& writer) { (void)writer; }
    virtual void SetNode(Node* node);
    virtual Node* GetNode() const;
    virtual void SetContainer(PhGeom* container) { (void)container; }
    virtual void SetTransform(const x::Matrix4x4& matrix) { (void)matrix; }
    // No simulation holds a matrix: the identity.
    virtual void GetTransform(x::Matrix4x4& out) const { out = x::Matrix4x4::Identity; }
    virtual void SetBody(PhysicsBody* body) { (void)body; }
    virtual PhysicsBody* GetBody() const { return nullptr; }
    virtual void SetBodyName(const std::u16string& text) { bodyName = text; }
    virtual std::u16string GetBodyName() const { return bodyName; }
    virtual std::u16string GetName() const { return name; }
    virtual int32_t GetChildCount() const { return 0; }
    virtual PhGeom* GetChild(int32_t index) const
    {
        (void)index;
        return nullptr;
    }
    // Under the parent's matrix when there is one.
    virtual void DebugDraw(const x::Matrix4x4* frame) { (void)frame; }

    std::u16string bodyName;
    std::u16string name;

private:
    // Weak: the node owns the controller that owns the geometry.
    x::WH<Node> node_;
};

// A geometry made of child geometries, in order.
class PhGeomGroup : public x::ImplementType<PhGeomGroup, PhGeom> {
public:
    static void DescribeClass(x::StdClass& cls);

    int32_t GetChildCount() const override { return static_cast<int32_t>(childs.size()); }
    // Null for an index outside the list; the group keeps its reference.
    PhGeom* GetChild(int32_t index) const override;

    // Further binding operations of a simulation; none of them does anything here.
    virtual void Enable() {}
    virtual void Disable() {}
    virtual void SetCategory(uint32_t bits, uint32_t collideBits)
    {
        (void)bits;
        (void)collideBits;
    }
    virtual void SetSpace(void* space, void* owner)
    {
        (void)space;
        (void)owner;
    }
    // The geometry is told that this group holds it; the list is not changed.
    virtual void Join(PhGeom* geometry);

    std::vector<x::H<PhGeom>> childs;
};

} // namespace zo

/*
 * Reads a physics matrix controller from a scene stream and gives access to its geometry. Load
 * makes the geometry by its class name, lets it read its own parameters and then reads the matrix,
 * in the order the stream holds them.
 */
#include "engine/scene/zoPhysicsObjMatrixControl.h"

#include "base/xMathStream.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/zoPhGeom.h"

#include <string>

namespace zo {

namespace {

// Sixteen elements of four bytes each, 64 bytes.
constexpr uint32_t kMatrixBytes = 16 * 4;

// Only geometries are made from the name a file gives: the class is looked at first.
x::H<PhGeom> CreateGeometry(const std::u16string& className)
{
    const x::Class* cls = x::ClassRegistry::Instance().FindClass(className);
    // An unknown class is refused here as well, before any object is made.
    if (!cls || !cls->IsKindOf(PhGeom::GetStaticClass()))
        return {};
    x::H<x::ManipulatedObject> object(x::ClassRegistry::Instance().CreateObject(className));
    return x::H<PhGeom>(x::DynamicCast<PhGeom>(object.GetPtr()));
}

} // namespace

void PhysicsObjMatrixControl::Load(SffReader& reader)
{
    std::u16string className;
    reader.ReadFields([&] { reader.GetStream() >> className; });
    geom_ = CreateGeometry(className);
    if (geom_)
        geom_->Load(reader);
    reader.ExpectBytes(kMatrixBytes);
    reader.GetStream() >> Matrix();
    reader.ReadCloseId();
    // The matrix was overwritten in place through Matrix(), so the change has to be reported
    // separately.
    MarkChanged();
}

PhGeom* PhysicsObjMatrixControl::GetGeom() const { return geom_.GetPtr(); }

void PhysicsObjMatrixControl::SetGeom(PhGeom* geometry) { geom_ = geometry; }

void PhysicsObjMatrixControl::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PhysicsObjMatrixControl", &x::NewObject<PhysicsObjMatrixControl>);
}

} // namespace zo

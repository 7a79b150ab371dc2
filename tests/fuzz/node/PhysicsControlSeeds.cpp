#include "tests/fuzz/node/PhysicsControlSeeds.h"

#include "engine/scene/sff/zoSffChunkID.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/SffBuilder.h"

#include <initializer_list>

namespace fuzz {

namespace {

test::SffBuilder& Matrix(test::SffBuilder& b)
{
    return b.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1});
}

} // namespace

void WritePhysicsControlSeeds(const std::string& folder)
{
    const struct {
        const char* file;
        const char16_t* className;
    } named[] = {
        {"physics_box.sff", u"PhBox"},
        {"physics_group.sff", u"PhGeomGroup"},
        {"physics_base.sff", u"PhGeom"},
        {"physics_not_geometry.sff", u"SoundNode"},
        {"physics_unknown.sff", u"NoSuchClass"},
    };
    for (const auto& n : named) {
        test::SffBuilder b;
        b.Id(zo::NodeID).Id(zo::PhysicsControlID).WideString(n.className);
        Matrix(b).Close().Close();
        WriteSeed(folder, n.file, b.Build());
    }
    test::SffBuilder payload;
    payload.Id(zo::NodeID).Id(zo::PhysicsControlID).WideString(u"Node").Float(1);
    Matrix(payload).Close().Close();
    WriteSeed(folder, "physics_payload.sff", payload.Build());
    WriteSeed(folder, "physics_truncated.sff",
              test::SffBuilder().Id(zo::NodeID).Id(zo::PhysicsControlID).WideString(u"PhSphere").Floats({1, 0, 0})
                  .Build());
    test::SffBuilder nested;
    nested.Id(zo::NodeID).Id(zo::NodeID).Id(zo::PhysicsControlID).AnsiString("PhRay");
    Matrix(nested).Close().Close().Close();
    WriteSeed(folder, "physics_child.sff", nested.Build());
}

} // namespace fuzz

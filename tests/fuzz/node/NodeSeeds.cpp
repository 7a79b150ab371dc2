// Seeds of the node chunks: trees written by the node's own writer, and the edge cases
// of its reader built by hand.
#include "tests/fuzz/node/NodeSeeds.h"

#include "base/xMemoryStream.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoNode.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/node/LightSeeds.h"
#include "tests/fuzz/node/PhysicsControlSeeds.h"
#include "tests/support/SffBuilder.h"
#include "tests/fuzz/node/NodeBytes.h"

namespace fuzz {

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the pair count from the list itself, so it agrees with what follows, and keeps the pairs
// in the order given. Only the attributes chunk is closed here; the node stays open, so each
// caller adds one more Close.
test::SffBuilder Attributes(std::initializer_list<std::pair<std::u16string, std::u16string>> pairs)
{
    test::SffBuilder b;
    b.Id(zo::NodeID).Id(zo::AttributesID).Int32(int32_t(pairs.size()));
    for (const auto& [key, value] : pairs)
        b.WideString(key).WideString(value);
    b.Close();
    return b;
}

} // namespace

// One tree goes through the real writer and exercises name, controller, collider, range and child
// together. The smaller files are assembled by hand, and the physics and light seeds go to the
// same folder at the end.
void WriteNodeSeeds(const std::string& folder)
{
    x::H<zo::Node> root(new zo::Node);
    root->name = u"root";
    root->maxName = u"scene\\root";
    root->lookAtCamera = true;
    x::H<zo::MatrixC> control(new zo::MatrixC);
    // An identity matrix with 3, 4, 5 in its last row: a pure move, with no turn or scale.
    control->SetMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1});
    root->SetControl(control.GetPtr());
    x::H<ce::Box> box(new ce::Box);
    box->SetHalfSize({1, 2, 3});
    root->SetCollider(box.GetPtr());
    x::H<zo::NodeRange> range(new zo::NodeRange);
    range->min = 4, range->max = 100;
    root->SetVisibleRange(range.GetPtr());
    x::H<zo::Node> child(new zo::Node);
    child->name = u"leg";
    child->SetLightFilter(u"warm");
    root->AddChild(child.GetPtr());
    WriteSeed(folder, "node_tree.sff", NodeBytes(*root, u"seed.sff"));

    // The file name has an upper-case extension and a trailing space, so it matches ".xml" only if
    // both are allowed for.
    WriteSeed(folder, "node_props_xml.sff", Attributes({{u"props", u"missing.XML "}}).Close().Build());
    // The value is markup itself, where the neighbouring seeds give a file name.
    WriteSeed(folder, "node_props_inline.sff", Attributes({{u"props", u"<CameraTracker/>"}}).Close().Build());
    // The maxName pair comes first and ends in a backslash, so the node already has that name when
    // props is read in order.
    WriteSeed(folder, "node_props_sff.sff", Attributes({{u"maxName", u"p\\"}, {u"props", u"parts.sff"}}).Close().Build());
    // The path climbs one level above the folder it is relative to.
    WriteSeed(folder, "node_props_outside.sff", Attributes({{u"props", u"..\\a.sff"}}).Close().Build());
    // 77 is no chunk's id.
    WriteSeed(folder, "node_unknown.sff", test::SffBuilder().Id(zo::NodeID).Id(77).Close().Close().Build());
    // The first child writes its collision chunk under the label "box", and the second has only a
    // reference to that label. The label has to come first in the file for the reference to find
    // it.
    WriteSeed(folder, "node_shared_collider.sff",
              test::SffBuilder()
                  .Id(zo::NodeID)
                  .Id(zo::NodeID).Label("box").Id(zo::CollisionID).Int32(0).Vector(0, 0, 0).Vector(1, 1, 1).Close().Close()
                  .Id(zo::NodeID).Reference("box").Close().Close()
                  .Build());
    WritePhysicsControlSeeds(folder);
    WriteLightSeeds(folder);
}

} // namespace fuzz

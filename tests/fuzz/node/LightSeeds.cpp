/*
 * Produces light files in two ways: live lights saved through the node writer, and chunks laid
 * down by hand for orders and endings chosen one by one. The hand-built files share one record
 * body, which is appended to a chunk the caller has already opened and must close itself. Every
 * file goes to the folder given.
 */
#include "tests/fuzz/node/LightSeeds.h"

#include "engine/scene/zoLight.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/node/NodeBytes.h"
#include "tests/support/SffBuilder.h"

namespace fuzz {

namespace {

// Appends one integer, 25 floats and a byte, and leaves the chunk open. That lets a caller follow
// the record with a proper close or with something else.
test::SffBuilder& Record(test::SffBuilder& b)
{
    b.Int32(2).Floats({1, 0.5f, 0.25f, 1, 0, 0, 0, 0, 0.1f, 0.1f, 0.1f, 1});
    return b.Vector(0, 5, 0).Vector(0, 0, 0).Floats({100, 1, 1, 0.5f, 20, 0.3f, 0.6f}).Byte(1);
}

} // namespace

void WriteLightSeeds(const std::string& folder)
{
    x::H<zo::Node> root(new zo::Node);
    x::H<zo::LightC> shared(new zo::LightC);
    // Both lights hold the same controller object, so the writer meets it a second time. Their
    // types are 1 and 2; the single light below takes 3.
    for (int i = 0; i < 2; ++i) {
        x::H<zo::Light> light(new zo::Light);
        light->SaveLightParams = true;
        light->light->light.Type = 1 + i;
        light->light->light.Attenuation2 = 10;
        light->offsetPos = {float(i), 2, 0};
        light->controlLight = shared;
        root->AddChild(light.GetPtr());
    }
    WriteSeed(folder, "light_shared_controller.sff", NodeBytes(*root, u"seed.sff"));
    // One light with a controller of its own and its record: the controller first.
    x::H<zo::Light> single(new zo::Light);
    single->SaveLightParams = true;
    single->light->light.Type = 3;
    single->light->light.Diffuse = {1, 0.5f, 0.25f, 1};
    single->controlLight = new zo::LightC;
    WriteSeed(folder, "light_controller_then_record.sff", NodeBytes(*single, u"seed.sff"));

    test::SffBuilder recordFirst;
    recordFirst.Id(zo::LightID).Id(zo::LightParamsID);
    Record(recordFirst).Close().Id(zo::LightCID).Close().Close();
    WriteSeed(folder, "light_801_then_1300.sff", recordFirst.Build());
    test::SffBuilder controllerFirst;
    controllerFirst.Id(zo::LightID).Id(zo::LightCID).Close().Id(zo::LightParamsID);
    Record(controllerFirst).Close().Close();
    WriteSeed(folder, "light_1300_then_801.sff", controllerFirst.Build());
    // The record stops after its integer and two floats, and neither the record nor the light is
    // closed.
    WriteSeed(folder, "light_801_short.sff",
              test::SffBuilder().Id(zo::LightID).Id(zo::LightParamsID).Int32(1).Floats({1, 1}).Build());
    // Three ids are opened and only one Close follows, so the unknown id appears where the
    // record's end would be.
    test::SffBuilder unclosed;
    unclosed.Id(zo::LightID).Id(zo::LightParamsID);
    Record(unclosed).Id(77).Close();   // 77 is no chunk's id
    WriteSeed(folder, "light_801_unclosed.sff", unclosed.Build());
    // The controller chunks above are empty; this one carries an integer its reader has to deal
    // with before the close.
    WriteSeed(folder, "light_1300_payload.sff",
              test::SffBuilder().Id(zo::LightID).Id(zo::LightCID).Int32(5).Close().Close().Build());
}

} // namespace fuzz

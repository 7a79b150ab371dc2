// Seeds of the object files: objects of every value type and every kind of child,
// shared children, a cycle and references, written by the object writer; and the
// default table's object files as the data generator makes them.
#include "base/xStr.h"
#include "platform/os/pfUtf8.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/objects/FuzzObjects.h"
#include "tests/fuzz/seeds/Seeds.h"
#include "tools/datagen/actor_figure.h"
#include "tools/datagen/room_scene.h"
#include "tools/datagen/table_objects.h"

namespace fuzz {

namespace {

void SaveXmlSeed(x::ManipulatedObject& object, const std::string& folder, const std::string& name)
{
    object.SaveXml(pf::Utf8ToUtf16(folder + "/" + name));
}

} // namespace

void WriteObjectSeeds(const std::string& folder)
{
    x::H<test::AllValues> values(new test::AllValues);
    test::FillEveryValue(*values);
    SaveXmlSeed(*values, folder, "values.xml");

    x::H<Kinds> kinds(new Kinds);
    kinds->embedded.i = 5;
    kinds->one = new Item;
    kinds->one->id = 1;
    kinds->SetGuarded(new SpecialItem);
    kinds->listed.push_back(new Item);
    kinds->listed.push_back(new Item);
    kinds->listed.back()->id = 3;
    kinds->listed.back()->items = {kinds->one, kinds->one};
    kinds->bag.insert(new Item);
    kinds->marks.resize(2);
    kinds->marks[1].value = 2.5f;
    kinds->values.push_back(values);
    SaveXmlSeed(*kinds, folder, "kinds.xml");

    // A shared child written once and referred to by number, and a link to the root.
    x::H<Item> root(new Item);
    x::H<Item> shared(new Item);
    shared->id = 9;
    root->items = {shared, shared, new SpecialItem};
    root->link = shared;
    shared->link = root;
    SaveXmlSeed(*root, folder, "shared.xml");
    shared->link = nullptr;   // the cycle would keep both alive

    // References that find their targets after the load: placeholders where an item
    // would stand, which only a file holds.
    WriteSeed(folder, "refs.xml",
              Utf16File(u"<FuzzItem Id=\"2\" __RefID=\"1\" >\n"
                        u"    <Link >\n        <FuzzItemRef Target=\"2\" />\n    </Link>\n"
                        u"    <Items >\n        <FuzzItemRef Target=\"5\" />\n"
                        u"        <FuzzItem Id=\"5\" __RefID=\"2\" />\n"
                        u"        <__Reference __RefID=\"2\" />\n    </Items>\n"
                        u"</FuzzItem>\n"));

    WriteSeed(folder, "table.xml", datagen::MakeTableObjectFile().bytes);
    WriteSeed(folder, "sound_params.xml", datagen::MakeSoundParamsFile().bytes);
    WriteSeed(folder, "cameraman.xml", datagen::MakeCameramanFile().bytes);
    WriteSeed(folder, "room_surfaces.xml", datagen::MakeRoomTextures().back().bytes);
    WriteSeed(folder, "animations.xml", datagen::actor::MakeAnimations().at(0).bytes);
}

} // namespace fuzz

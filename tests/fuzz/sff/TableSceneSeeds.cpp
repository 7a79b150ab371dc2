// Seeds of the scene files from the data generator: the default table's scene, its
// line-up and the game scene, the room, an actor's skin and one of its channels, a crowd
// figure and a joint marker, as the game ships them.
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/sff/TableSceneSeeds.h"
#include "tools/datagen/actor_figure.h"
#include "tools/datagen/joint_markers.h"
#include "tools/datagen/room_scene.h"
#include "tools/datagen/table_scene.h"

namespace fuzz {

void WriteTableSceneSeeds(const std::string& folder)
{
    const char* const names[] = {"table_scene.sff", "table_line_up.sff", "game_scene.sff"};
    const datagen::GeneratedFile files[] = {datagen::MakeTableScene(), datagen::MakeLineUpScene(),
                                            datagen::MakeGameScene()};
    for (size_t i = 0; i < std::size(files); ++i)
        WriteSeed(folder, names[i], files[i].bytes);
    WriteSeed(folder, "room_scene.sff", datagen::MakeRoomScene().bytes);
    const std::vector<datagen::GeneratedFile> skins = datagen::actor::MakeSkins();
    WriteSeed(folder, "actor_skin.sff", skins.at(0).bytes);
    // The list comes first, then its channels.
    const std::vector<datagen::GeneratedFile> animations = datagen::actor::MakeAnimations();
    WriteSeed(folder, "actor_channel.sff", animations.at(1).bytes);
    WriteSeed(folder, "crowd_figure.sff", datagen::actor::MakeCrowdFigures().at(0).bytes);
    WriteSeed(folder, "joint_marker.sff", datagen::MakeJointMarkers().at(1).bytes);
}

} // namespace fuzz

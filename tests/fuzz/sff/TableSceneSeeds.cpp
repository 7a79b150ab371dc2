// Seeds of the scene files from the data generator: the default table's scene, its
// line-up and the game scene, as the game ships them.
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/sff/TableSceneSeeds.h"
#include "tools/datagen/table_scene.h"

namespace fuzz {

void WriteTableSceneSeeds(const std::string& folder)
{
    const char* const names[] = {"table_scene.sff", "table_line_up.sff", "game_scene.sff"};
    const datagen::GeneratedFile files[] = {datagen::MakeTableScene(), datagen::MakeLineUpScene(),
                                            datagen::MakeGameScene()};
    for (size_t i = 0; i < std::size(files); ++i)
        WriteSeed(folder, names[i], files[i].bytes);
}

} // namespace fuzz

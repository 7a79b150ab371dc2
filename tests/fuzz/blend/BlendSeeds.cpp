// Seeds of the blender descriptions from the data generator: both actors' animation
// lists, as the game ships them.
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/seeds/Seeds.h"
#include "tools/datagen/actor_figure.h"

namespace fuzz {

void WriteBlendSeeds(const std::string& folder)
{
    int n = 0;
    for (const datagen::GeneratedFile& file : datagen::actor::MakeAnimations())
        if (file.name.size() > 4 && file.name.substr(file.name.size() - 4) == u".xml")
            WriteSeed(folder, "animations" + std::to_string(n++) + ".xml", file.bytes);
}

} // namespace fuzz

// Seeds of the texture animation files: the forms the engine's data use, and the edge
// cases of the playback rules (no frames, negative and huge delays, loop counts).
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/seeds/Seeds.h"

#include <string>

namespace fuzz {

namespace {

const char* const kFiles[] = {
    "<control autoplay='0'><anim nLoops='2'><texture src='a.png' delay='0.1'/><texture src='b.png' delay='0.1'/>"
    "<texture src='c.png' delay='0.1'/></anim></control>",
    "<control autoplay='1'><anim/><anim infiniteLoops='true'><texture delay='0.5' src='x.dds'/>"
    "<texture src='y.dds' delay='-1'/></anim></control>",
    "<control><anim nLoops='2147483647'><texture delay='1e-30'/><texture delay='1e30'/></anim></control>",
    "<control autoplay='5'><anim infiniteLoops='1'><texture/></anim><anim nLoops='-3'/></control>",
    "<?xml version='1.0'?><!-- frames --><control><anim><texture src='f.xml' speed='2'/></anim></control>",
};

} // namespace

void WriteTextureAnimSeeds(const std::string& folder)
{
    int n = 0;
    for (const char* text : kFiles)
        WriteSeed(folder, "texture" + std::to_string(n++) + ".xml", std::string(text));
}

} // namespace fuzz

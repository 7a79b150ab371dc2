// datagen OUT_FOLDER
//
// Writes the generated default data under OUT_FOLDER (the data root beside the program):
// the debug panel's shapes "engine\debugpanel\sphere.sff", "box.sff", "cylinder.sff" and
// the effect they name; the table's scenes, textures, object files and default ball
// positions in "SnookerTable" and the game scene "scene\scene.sff"; the room with its
// seats in "scene\room"; the spectators' skins, channels and crowd figures in "actors";
// the joint markers in "engine\physicsserver"; the sounds in "sounds\3d"; the club's room,
// pictures and settings in "scene\club" and its tune "media.df0". Every run gives the same
// bytes; no display is needed.
#include "tools/datagen/datagen.h"
#include "tools/datagen/generated_file.h"

#include "base/xException.h"
#include "base/xStr.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

int Fail(const std::string& text)
{
    std::fprintf(stderr, "datagen: %s\n", text.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return Fail("usage: datagen OUT_FOLDER");
    const std::string root = argv[1];
    try {
        const std::string panel = root + "/engine/debugpanel";
        std::filesystem::create_directories(panel);
        datagen::WriteShapeEffect(panel);
        datagen::WriteShapeFile(datagen::MakeSphereMesh(), u"engine\\debugpanel\\sphere.sff", panel + "/sphere.sff");
        datagen::WriteShapeFile(datagen::MakeBoxMesh(), u"engine\\debugpanel\\box.sff", panel + "/box.sff");
        datagen::WriteShapeFile(datagen::MakeCylinderMesh(), u"engine\\debugpanel\\cylinder.sff",
                                panel + "/cylinder.sff");
        for (const datagen::GeneratedFile& file : datagen::MakeAllFiles())
            datagen::WriteGeneratedFile(root, file);
    } catch (const x::Exception& e) {
        return Fail(x::ToNarrow(e.GetText()));
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return 0;
}

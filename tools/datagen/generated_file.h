#pragma once
// A generated file: its name in the engine's form ("SnookerTable\scene.sff"), relative to
// the data root, and its bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace x {
class ManipulatedObject;
}

namespace datagen {

struct GeneratedFile {
    std::u16string name;
    std::vector<uint8_t> bytes;
};

// Writes the file under the root folder (native), making its folders; the bytes go to a
// file of this process beside it first and are renamed into place, so that two runs into
// one root never leave a torn file.
void WriteGeneratedFile(const std::string& root, const GeneratedFile& file);

// The object as the object writer saves it, taken back from a folder of this call's own
// so that the file's bytes are exactly what the game's writer gives.
GeneratedFile SavedObjectFile(x::ManipulatedObject& object, const std::u16string& name);

// The table's files: its scene, the line-up scene, the game scene, the table's object
// file, its default ball positions, the sound and the shot camera's settings and the
// textures.
std::vector<GeneratedFile> MakeTableFiles();
// The room around the table: its scene, textures and surfaces.
std::vector<GeneratedFile> MakeRoomFiles();
// The spectators: both actors' skins, animation lists and channels, and the crowd's
// still figures.
std::vector<GeneratedFile> MakeActorFiles();
// The physics server's joint markers.
std::vector<GeneratedFile> MakeJointFiles();
// The contact groups' variants, the applause and the chalk.
std::vector<GeneratedFile> MakeSoundFiles();
// The club: its room, pictures and settings in "scene\club", and its tune "media.df0".
std::vector<GeneratedFile> MakeClubFiles();
// Every file above, the table's first.
std::vector<GeneratedFile> MakeAllFiles();

} // namespace datagen

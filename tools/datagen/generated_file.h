#pragma once
// A generated file: its name in the engine's form ("SnookerTable\scene.sff"), relative to
// the data root, and its bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct GeneratedFile {
    std::u16string name;
    std::vector<uint8_t> bytes;
};

// Writes the file under the root folder (native), making its folders; the bytes go to a
// file of this process beside it first and are renamed into place, so that two runs into
// one root never leave a torn file.
void WriteGeneratedFile(const std::string& root, const GeneratedFile& file);

// The table's files: its scene, the line-up scene, the game scene, the table's object
// file, its default ball positions, the sound and the shot camera's settings and the
// textures.
std::vector<GeneratedFile> MakeTableFiles();

} // namespace datagen

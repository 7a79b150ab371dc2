#include "tools/datagen/generated_file.h"

#include "base/xStr.h"
#include "tools/datagen/table_objects.h"
#include "tools/datagen/table_scene.h"
#include "tools/datagen/table_textures.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace datagen {

void WriteGeneratedFile(const std::string& root, const GeneratedFile& file)
{
    std::string relative = x::ToNarrow(file.name);
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    const std::filesystem::path path = std::filesystem::path(root) / relative;
    std::filesystem::create_directories(path.parent_path());
    const std::filesystem::path aside = path.string() + "." + std::to_string(getpid()) + ".tmp";
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + aside.string());
    }
    std::filesystem::rename(aside, path);
}

std::vector<GeneratedFile> MakeTableFiles()
{
    std::vector<GeneratedFile> files = {MakeTableScene(),      MakeLineUpScene(),         MakeGameScene(),
                                        MakeTableObjectFile(), MakeDefaultBallPositions(), MakeSoundParamsFile(),
                                        MakeCameramanFile()};
    for (GeneratedFile& texture : MakeTableTextures())
        files.push_back(std::move(texture));
    return files;
}

} // namespace datagen

/*
 * Builds each data set as a list of names with their bytes in memory, and separately puts one such
 * entry on disk. The group functions call the makers of the single files and append what they
 * return; MakeAllFiles joins the groups into one list. Nothing under the data root is touched
 * until a caller hands an entry to WriteGeneratedFile. SavedObjectFile serves objects whose writer
 * can only save to a path: it lets them save to a scratch folder and reads the bytes back.
 */
#include "tools/datagen/generated_file.h"

#include "base/xStr.h"
#include "tools/datagen/actor_figure.h"
#include "tools/datagen/club_files.h"
#include "tools/datagen/joint_markers.h"
#include "tools/datagen/room_banners.h"
#include "tools/datagen/room_scene.h"
#include "tools/datagen/sound_files.h"
#include "tools/datagen/table_objects.h"
#include "tools/datagen/table_scene.h"
#include "tools/datagen/table_textures.h"

#include "base/xReflection.h"
#include "platform/os/pfUtf8.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace datagen {

void WriteGeneratedFile(const std::string& root, const GeneratedFile& file)
{
    // The engine's names use backslashes, which a POSIX path would take as part of one file name:
    // "SnookerTable\scene.sff" must become "SnookerTable/scene.sff" for its folder to be made.
    std::string relative = x::ToNarrow(file.name);
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    const std::filesystem::path path = std::filesystem::path(root) / relative;
    std::filesystem::create_directories(path.parent_path());
    const std::filesystem::path aside = path.string() + "." + std::to_string(getpid()) + ".tmp";
    {
        // The inner scope closes the stream, and so hands over its buffered bytes, before the
        // rename below.
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + aside.string());
    }
    std::filesystem::rename(aside, path);
}

GeneratedFile SavedObjectFile(x::ManipulatedObject& object, const std::u16string& name)
{
    // mkdtemp replaces the six X's in place, so the template has to be a writable string.
    std::string scratch = (std::filesystem::temp_directory_path() / "datagen-XXXXXX").string();
    if (!mkdtemp(scratch.data()))
        throw std::runtime_error("cannot make a scratch folder for " + pf::Utf16ToUtf8(name));
    const std::string path = scratch + "/object.xml";
    GeneratedFile file{name, {}};
    // The scratch folder has to go on both ways out, so a throwing save removes it and passes the
    // same exception on.
    try {
        object.SaveXml(pf::Utf8ToUtf16(path));
        std::ifstream in(path, std::ios::binary);
        file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (...) {
        std::filesystem::remove_all(scratch);
        throw;
    }
    std::filesystem::remove_all(scratch);
    // A file that could not be opened also reads as empty, so this one test covers a missing file
    // as well.
    if (file.bytes.empty())
        throw std::runtime_error("the object writer left nothing for " + pf::Utf16ToUtf8(name));
    return file;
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

std::vector<GeneratedFile> MakeRoomFiles()
{
    std::vector<GeneratedFile> files = MakeRoomTextures();
    // The scene is put in front, ahead of the textures it is shown with.
    files.insert(files.begin(), MakeRoomScene());
    for (GeneratedFile& banner : MakeRoomBanners())
        files.push_back(std::move(banner));
    return files;
}

std::vector<GeneratedFile> MakeActorFiles()
{
    std::vector<GeneratedFile> files;
    // Elements of a braced list are const. Taking each part by value gives a copy of its own,
    // whose files can then be moved out.
    for (std::vector<GeneratedFile> part : {actor::MakeSkins(), actor::MakeAnimations(), actor::MakeCrowdFigures()})
        for (GeneratedFile& file : part)
            files.push_back(std::move(file));
    return files;
}

std::vector<GeneratedFile> MakeJointFiles() { return MakeJointMarkers(); }

std::vector<GeneratedFile> MakeSoundFiles() { return MakeSounds(); }

std::vector<GeneratedFile> MakeClubFiles()
{
    std::vector<GeneratedFile> files = {MakeClubScene(), MakeClubParams()};
    for (GeneratedFile& texture : MakeClubTextures())
        files.push_back(std::move(texture));
    files.push_back(MakeClubTune());
    return files;
}

std::vector<GeneratedFile> MakeAllFiles()
{
    std::vector<GeneratedFile> files;
    // The groups are made from left to right, and all of them before the first file is appended.
    for (std::vector<GeneratedFile> part : {MakeTableFiles(), MakeRoomFiles(), MakeActorFiles(), MakeJointFiles(),
                                            MakeSoundFiles(), MakeClubFiles()})
        for (GeneratedFile& file : part)
            files.push_back(std::move(file));
    return files;
}

} // namespace datagen

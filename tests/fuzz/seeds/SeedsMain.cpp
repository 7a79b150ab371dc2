// Writes the seeds of one fuzz group and empties the scratch folder of its run:
//     fuzz_seeds <group> <seed folder> <scratch folder>
#include "tests/fuzz/seeds/Seeds.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

struct Group {
    const char* name;
    void (*write)(const std::string& folder);
};

// The first matching name wins, so names must be unique. A new group needs its writer declared in
// Seeds.h and an entry here.
const Group kGroups[] = {
    {"xml", &fuzz::WriteXmlSeeds},
    {"objects", &fuzz::WriteObjectSeeds},
    {"settings", &fuzz::WriteSettingsSeeds},
    {"records", &fuzz::WriteRecordSeeds},
    {"console", &fuzz::WriteConsoleSeeds},
    {"anim", &fuzz::WriteAnimSeeds},
    {"textureanim", &fuzz::WriteTextureAnimSeeds},
    {"sff", &fuzz::WriteSffSeeds},
    {"net", &fuzz::WriteNetSeeds},
    {"updater", &fuzz::WriteUpdaterSeeds},
    {"images", &fuzz::WriteImageSeeds},
    {"font", &fuzz::WriteFontSeeds},
    {"blend", &fuzz::WriteBlendSeeds},
};

} // namespace

int main(int argc, char** argv)
{
    // The count includes the program name, so exactly three arguments are required.
    if (argc != 4)
        return 2;
    const std::filesystem::path seeds = argv[2];
    const std::filesystem::path scratch = argv[3];
    for (const Group& group : kGroups) {
        if (std::strcmp(group.name, argv[1]) != 0)
            continue;
        // Nothing is deleted until the name has matched, so a mistyped group leaves both folders
        // alone. Both are removed with all their contents, and the scratch folder must not lie
        // inside the seed folder, which is emptied second.
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
        std::filesystem::remove_all(seeds);
        std::filesystem::create_directories(seeds);
        group.write(seeds.string());
        return 0;
    }
    std::fprintf(stderr, "unknown group %s\n", argv[1]);
    return 2;
}

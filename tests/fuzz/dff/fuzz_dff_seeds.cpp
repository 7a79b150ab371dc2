// Writes the seed archives of the fuzz run and empties its scratch folder.
#include "tests/support/DffBuilder.h"

#include <filesystem>
#include <fstream>

namespace {

void Write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    // An existing file is emptied first, so a shorter seed leaves no tail of a longer one.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    // Without exactly two arguments nothing is touched and the exit code is 2.
    if (argc != 3)
        return 2;
    const std::filesystem::path seeds = argv[1];
    const std::filesystem::path scratch = argv[2];
    // The second folder is wiped with all it holds, while the first keeps its other files, so the
    // order of the arguments matters.
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    std::filesystem::create_directories(seeds);

    Write(seeds / "empty.dff", test::DffBuilder().Build());
    Write(seeds / "flat.dff", test::DffBuilder().File(u"a.txt", "hello").File(u"B.BIN", "world").Build());
    // The two wood textures differ in letter case and extension, and past.end gets bare numbers in
    // place of content.
    Write(seeds / "tree.dff", test::DffBuilder()
                                  .File(u"data\\a.txt", "alpha")
                                  .File(u"data\\sub\\c.txt", "gamma")
                                  .File(u"Textures\\Wood.tga", "tga")
                                  .File(u"Textures\\wood.dds", "dds")
                                  .RawFile(u"past.end", 1000, 8)
                                  .Build());
    return 0;
}

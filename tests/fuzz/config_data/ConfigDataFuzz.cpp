// Random bytes as the player's "config.xml": the settings owner reads it (or keeps it as
// ".bak" and takes the defaults), writes the record back, and what it wrote must read
// again without a failure and give the same record.
#include "base/xException.h"
#include "base/xLogOutput.h"
#include "engine/frame/zoProgram.h"
#include "game/app/program/global_data.h"
#include "platform/os/pfUtf8.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The per-user folder lies beside the data folder's files, and no pack is made: the
// cursor's texture is never found, so no device is needed.
zo::Program& ConfigProgram()
{
    static zo::Program* program = [] {
        const std::string home = fuzz::DataFolder() + "home";
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        x::LogOutput = &x::NoLogOutput;
        return new zo::Program(u"ConfigDataFuzz");
    }();
    return *program;
}

[[noreturn]] void ConfigFault(const char* what, const std::u16string& detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, pf::Utf16ToUtf8(detail).c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zo::Program& program = ConfigProgram();
    if (size > 1 << 16)
        return 0;
    x::H<g::GlobalData> first(new g::GlobalData(program));
    const std::string path = pf::Utf16ToUtf8(first->GetPath());
    std::error_code ignored;
    std::filesystem::remove(path + ".bak", ignored);
    fuzz::WriteFile("home/ConfigDataFuzz/config.xml", data, size);
    first->Load();
    if (!first->config)
        ConfigFault("no record after the load");
    first->Save();

    std::filesystem::remove(path + ".bak", ignored);
    x::H<g::GlobalData> second(new g::GlobalData(program));
    second->Load();
    if (std::filesystem::exists(path + ".bak"))
        ConfigFault("the file written does not load again");
    const g::ConfigData& a = *first->config;
    const g::ConfigData& b = *second->config;
    if (a.lastLogin != b.lastLogin || a.cursorFile != b.cursorFile || a.registerURL != b.registerURL)
        ConfigFault("a text reads back otherwise:", b.lastLogin + u" | " + b.cursorFile + u" | " + b.registerURL);
    return 0;
}

// Random bytes as the player's settings file ("game.cfg") and as "autoexec.cfg": the
// console environment starts up over them as the program does, with every console
// variable and command registered (typed, ranged and enumerated values, key bindings)
// on recording devices; the bound scripts run once, and the settings are written back.
// The file written must then load in a new environment without an error.
#include "base/xException.h"
#include "platform/os/pfUtf8.h"
#include "script/console/zoConsolePrint.h"
#include "script/console/zoEnvironment.h"
#include "script/console/zoLangInfo.h"
#include "script/xScriptVar.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/script/console/ConsoleFakes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

void Discard(const std::u16string&) {}

test::FakeDevices& Devices()
{
    static test::FakeDevices devices;
    return devices;
}

void Unbind()
{
    for (test::FakeKeys* keys : {&Devices().keyboard, &Devices().mouseKeys})
        for (int32_t code = 0; code < keys->GetKeyCount(); ++code)
            for (int32_t c = 0; c < zo::kKeyConditionCount; ++c)
                keys->GetScript(code, static_cast<zo::KeyCondition>(c)).Clear();
}

// One run of the program's settings: start-up, the bound keys pressed once, shut-down.
// Answers whether the start-up asked for the video options (the file failed).
bool Run(const x::H<zo::LangInfo>& languages, bool pressKeys)
{
    x::H<zo::Environment> env(new zo::Environment);
    env->SetDevices(Devices().All());
    env->SetLangInfo(languages);
    zo::Environment::StartOptions options;
    options.userFolder = pf::Utf8ToUtf16(fuzz::DataFolder() + "user/");
    const bool failed = env->StartUp(options);
    x::script::PrintFunc = &Discard;
    if (pressKeys) {
        int pressed = 0;
        for (test::FakeKeys* keys : {&Devices().keyboard, &Devices().mouseKeys})
            for (int32_t code = 0; code < keys->GetKeyCount() && pressed < 64; ++code)
                for (int32_t c = 0; c < zo::kKeyConditionCount; ++c) {
                    zo::Script& script = keys->GetScript(code, static_cast<zo::KeyCondition>(c));
                    if (!script.IsCompiled())
                        continue;
                    ++pressed;
                    try {
                        script.Run();
                    } catch (const x::Exception&) {
                    }
                }
    }
    env->Apply(true);
    env->ShutDown(true);
    // The bound scripts hold modules of this environment: they go first.
    Unbind();
    zo::SetConsoleOutput(nullptr);
    return failed;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const x::H<zo::LangInfo> languages = [] {
        fuzz::UseDataPack();
        fuzz::WriteFile("language/english/readme.txt", "english");
        fuzz::WriteFile("language/russian/readme.txt", "russian");
        x::H<zo::LangInfo> made(new zo::LangInfo);
        made->Load(u"language\\");   // through the packs, as the program finds its languages
        return made;
    }();
    if (size > 1 << 14)
        return 0;
    fuzz::WriteFile("user/game.cfg", data, size);
    fuzz::WriteFile("autoexec.cfg", data, size);
    Run(languages, true);

    // What was written reads back as it stands.
    std::u16string written;
    const std::string bytes = ReadAll(fuzz::DataFolder() + "user/game.cfg");
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        written += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
    fuzz::WriteFile("autoexec.cfg", "");
    if (Run(languages, false)) {
        std::fprintf(stderr, "the settings file written does not load again:\n%s\n", pf::Utf16ToUtf8(written).c_str());
        std::abort();
    }
    return 0;
}

// Seeds of the console's settings files: the file the environment writes with its
// defaults, the same with every saved value changed and keys bound, in UTF-16 as the
// program writes it and in the code page.
#include "base/xCodePage.h"
#include "platform/os/pfUtf8.h"
#include "script/console/zoConsolePrint.h"
#include "script/console/zoEnvironment.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/seeds/Seeds.h"
#include "tests/script/console/ConsoleFakes.h"

#include <fstream>
#include <iterator>

namespace fuzz {

namespace {

// Strings here pass through two layers of escapes: the address line stands in the file as
// "10.0.0.\"7\"\\", so quotes and a backslash inside a value are covered. The script bound to A
// binds A to an empty script, and so replaces itself while it runs.
const char16_t kChanged[] =
    u"language = \"russian\";\n"
    u"gfx:device = \"REF\";\n"
    u"gfx:mode = \"1024 x 768\";\n"
    u"gfx:brightness = -12.5;\n"
    u"gfx:contrast = 300;\n"
    u"gfx:showFPS = true;\n"
    u"gfx:texFilter = \"point\";\n"
    u"gfx:maxAnisotropy = 8;\n"
    u"gfx:texQuality = \"16 bit\";\n"
    u"gfx:screenshotFormat = \"hdr\";\n"
    u"snd:volume = 0.25;\n"
    u"mouse:sens = 3.5;\n"
    u"com:stopBits = \"1.5\";\n"
    u"com:flowControl = \"xon/xoff\";\n"
    u"net:ipAddress = \"10.0.0.\\\"7\\\"\\\\\";\n"
    u"net:serverName = \"a very long server name indeed\";\n"
    u"net:playersLimit = 16;\n"
    u"net:proxyPort = 3128;\n"
    u"Bind(\"F1\", \"pressed\", \"ShowLog();\");\n"
    u"Bind(\"A\", \"holding\", \"mouse:sens += 1; Bind(\\\"A\\\", \\\"holding\\\", \\\"\\\");\");\n"
    u"Bind(\"Mouse1\", \"non holding\", \"snd:mute = !snd:mute;\");\n";

// A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::u16string FromUtf16File(const std::string& bytes)
{
    // Decoding starts behind the two bytes that precede the text and takes the low byte first: FF
    // FE 41 04 gives the single unit 0x0441. An odd last byte is dropped. The casts to unsigned
    // keep a byte such as 0xC0 from spreading its sign into the high half.
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    return text;
}

// The file the environment writes after reading `text` (nothing when empty).
std::string Written(test::FakeDevices& devices, const std::string& folder, const std::u16string& text)
{
    const std::string path = folder + "/game.cfg";
    // With empty text no file is made, so the environment starts from its defaults.
    if (!text.empty())
        WriteSeed(folder, "game.cfg", Utf16File(text));
    x::H<zo::Environment> env(new zo::Environment);
    env->SetDevices(devices.All());
    zo::Environment::StartOptions options;
    options.userFolder = pf::Utf8ToUtf16(folder + "/");
    // Nothing here creates none.cfg, so the result depends on game.cfg alone.
    options.autoexec = pf::Utf8ToUtf16(folder + "/none.cfg");
    env->StartUp(options);
    env->ShutDown(true);
    // The devices belong to the caller and outlive this environment, so their scripts are cleared
    // while it still exists. Otherwise the bindings of one call would also be present in the next.
    for (test::FakeKeys* keys : {&devices.keyboard, &devices.mouseKeys})
        for (int32_t code = 0; code < keys->GetKeyCount(); ++code)
            for (int32_t c = 0; c < zo::kKeyConditionCount; ++c)
                keys->GetScript(code, static_cast<zo::KeyCondition>(c)).Clear();
    zo::SetConsoleOutput(nullptr);
    env = nullptr;
    std::string bytes = ReadAll(path);
    // Removed so that the next call doesn't start from this result and game.cfg doesn't stay among
    // the seeds.
    std::remove(path.c_str());
    return bytes;
}

} // namespace

void WriteConsoleSeeds(const std::string& folder)
{
    test::FakeDevices devices;
    const std::string defaults = Written(devices, folder, u"");
    WriteSeed(folder, "defaults.cfg", defaults);
    WriteSeed(folder, "changed.cfg", Utf16File(kChanged));
    const std::string changed = Written(devices, folder, kChanged);
    WriteSeed(folder, "changed-written.cfg", changed);
    // The written file is decoded and narrowed to the code page, so the same settings are there in
    // both encodings.
    WriteSeed(folder, "changed-written.ansi", x::ToNarrowAnsi(FromUtf16File(changed)));
    WriteSeed(folder, "short.ansi", std::string("gfx:gamma = 2.0625; maxFPS = 60;\r\nUnbindAll();\r\n"));
}

} // namespace fuzz

// Random bytes as the settings file ("engine\settings.xml") in the program's data folder:
// the context manager loads it, two reflected services restore their stored state from
// it and store it again, and the manager writes the file back, which must then load.
// The same bytes go through the text reader, and what it decoded through the text file
// writer and back.
#include "base/xContext.h"
#include "base/xException.h"
#include "base/xPackFile.h"
#include "base/xTextFile.h"
#include "platform/os/pfUtf8.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/settings/FuzzServices.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr char16_t kFile[] = u"engine\\settings.xml";

void RunSettings()
{
    x::ContextManager& manager = x::ContextManager::Instance();
    manager.Load(kFile);
    {
        x::ContextPtr<fuzz::Options> options;
        x::ContextPtr<fuzz::Sounds> sounds;
        (void)options.Get();
        (void)sounds.Get();
    }
    manager.Save();
    if (!manager.Load(kFile)) {
        std::fprintf(stderr, "the settings file written does not load again\n");
        std::abort();
    }
}

// The decoded text, written as a text file and read back, is the same but for the
// line ends the writer gives.
void RunText()
{
    std::u16string text;
    try {
        text = x::file::ReadText(kFile);
    } catch (const x::Exception&) {
        return;
    }
    {
        x::file::Text file(u"engine/copy.txt");
        file.GetStream().WriteText(text);
        file.Close();
    }
    std::u16string expected;
    for (char16_t c : text) {
        if (c == u'\n')
            expected += u'\r';
        expected += c;
    }
    const std::u16string back = x::file::ReadText(u"engine\\copy.txt");
    if (back != expected) {
        std::fprintf(stderr, "the text file reads back otherwise (%zu units, %zu expected)\n", back.size(),
                     expected.size());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::UseDataPack(), true);
    (void)ready;
    if (size > 1 << 16)
        return 0;
    fuzz::WriteFile("engine/settings.xml", data, size);
    RunText();
    fuzz::WriteFile("engine/settings.xml", data, size);
    RunSettings();
    return 0;
}

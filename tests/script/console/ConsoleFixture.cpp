/*
 * Sets up and takes down an environment on recording devices and gives tests short ways to run
 * script text, print a value, read the log and exchange UTF-16 files. Printed text reaches a list
 * shared by the whole file through the global print hook, which a PrintCapture holds for its
 * lifetime and then gives back; making a second one empties the list of the first.
 */
#include "ConsoleFixture.h"

#include "script/console/zoConsoleValues.h"
#include "script/xScriptInterpreter.h"

namespace test {

namespace {
std::vector<std::u16string> gPrinted;
void Collect(const std::u16string& text) { gPrinted.push_back(text); }

std::u16string Join(const std::vector<std::u16string>& lines)
{
    std::u16string out;
    for (const std::u16string& line : lines)
        out += (out.empty() ? u"" : u" | ") + line;
    return out;
}
} // namespace

PrintCapture::PrintCapture() : previous_(x::script::PrintFunc)
{
    gPrinted.clear();
    x::script::PrintFunc = &Collect;
}

PrintCapture::~PrintCapture() { x::script::PrintFunc = previous_; }

const std::vector<std::u16string>& PrintCapture::Lines() const { return gPrinted; }

std::u16string PrintCapture::Joined() const { return Join(gPrinted); }

void PrintCapture::Clear() { gPrinted.clear(); }

void ConsoleFixture::MakeEnvironment()
{
    env = new zo::Environment;
    env->SetDevices(devices.All());
    zo::SetEnvironment(env.GetPtr());
    env->Init();
    // Drops what setting up has logged, so the first TakeLog holds just what the test caused.
    log.Clear();
}

void ConsoleFixture::DropEnvironment()
{
    // The bound scripts hold modules of this environment: they go first.
    for (FakeKeys* keys : {&devices.keyboard, &devices.mouseKeys}) {
        for (int32_t code = 0; code < keys->GetKeyCount(); ++code) {
            for (int32_t c = 0; c < 4; ++c)
                keys->GetScript(code, static_cast<zo::KeyCondition>(c)).Clear();
        }
    }
    zo::SetConsoleOutput(nullptr);
    zo::SetEnvironment(nullptr);
    env = nullptr;
}

std::u16string ConsoleFixture::Run(const std::u16string& text)
{
    const std::u16string error = ErrorOf([&] {
        env->GetModule().Compile(text);
        env->GetModule().Run(x::script::kRunSilent);
    });
    return error == u"(no error)" ? u"" : error;
}

std::u16string ConsoleFixture::Value(const std::u16string& name)
{
    x::script::Var* value = env->FindValue(name);
    if (!value)
        return u"(none)";
    // The hook is taken just for this Print, so the value lands in the result and not in the log.
    PrintCapture capture;
    value->Print();
    return capture.Joined();
}

std::u16string ConsoleFixture::TakeLog()
{
    const std::u16string out = Join(log.Lines());
    log.Clear();
    return out;
}

std::string ConsoleFixture::ReadFile(const std::string& name) const
{
    const std::vector<uint8_t> bytes = folder.Read(name);
    std::u16string text;
    // Starts behind the two mark bytes and joins pairs low byte first: 0x16, 0x04 gives 0x0416. An
    // odd last byte is left out. The mark itself is checked after the loop, and a file without it
    // gives the message instead of text.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE)
        return "(not UTF-16 with FF FE)";
    return Narrow(text);
}

void ConsoleFixture::WriteFile(const std::string& name, const std::u16string& text) const
{
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    folder.Write(name, bytes);
}

} // namespace test

// velkin: the snooker client. Its program object runs the whole client; the entry only
// makes it, runs it and lets it go.
#include "engine/frame/zoMessageBoxes.h"
#include "engine/frame/zoProgram.h"
#include "game/main/end_on_signal.h"
#include "game/app/program/game_program.h"
#include "platform/os/pfMessageBox.h"
#include "platform/os/pfUtf8.h"
#include "platform/window/pfDialog.h"
#include "platform/window/pfMainWindow.h"
#include "platform/window/pfSdlMessageBox.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Every message box of the client comes just before the run ends (an error, a second
// start, graphics that cannot open); when no one could see one, the end is no clean one.
constexpr int kExitMessageUnseen = 3;

std::atomic<bool> messageUnseen{false};

void ReportUnseenMessage(const std::string& line)
{
    messageUnseen = true;
    std::fprintf(stderr, "velkin: %s\n", line.c_str());
    g::OutputToProgramLog(u"^1" + pf::Utf8ToUtf16(line));
}

} // namespace

int main(int argc, char** argv)
{
    // A signal asks the program to end as closing its window does; a main thread held up
    // past the grace ends with the process all the same.
    vk::EndOnSignal(std::chrono::seconds(15), [] { return pf::PostSystemQuit(); });
    std::string error;
    std::unique_ptr<pf::MessageBoxes> boxes = pf::MakeScriptedMessageBoxesFromEnvironment(error);
    if (!error.empty()) {
        std::fprintf(stderr, "velkin: %s\n", error.c_str());
        return 1;
    }
    if (!boxes)
        boxes = pf::MakeSdlMessageBoxes(&ReportUnseenMessage);
    zo::SetMessageBoxes(boxes.get());
    std::unique_ptr<pf::DialogFrontEnd> dialogs = pf::MakeDialogsFromEnvironment(error);
    if (!dialogs) {
        std::fprintf(stderr, "velkin: %s\n", error.c_str());
        return 1;
    }
    pf::SetDialogs(dialogs.get());

    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(pf::Utf8ToUtf16(argv[i]));
    zo::SetProgramArguments(std::move(arguments));

    // The program makes itself the process's program and lives until it is let go.
    g::GameProgram* program = new g::GameProgram;
#ifdef VK_TEST_HOOKS
    // The tests' machine with the memory they name, in whole megabytes.
    if (const char* megabytes = std::getenv("VK_TEST_INSTALLED_MEMORY_MB")) {
        char* end = nullptr;
        const unsigned long long value = std::strtoull(megabytes, &end, 10);
        if (end != megabytes && *end == 0 && value < (1ull << 40))
            program->installedMemoryBytes = static_cast<uint64_t>(value) << 20;
    }
#endif
    int32_t result = 0;
    try {
        program->Start(nullptr);
        result = program->Run();
    } catch (const x::Exception& e) {
        program->ReportError(e.GetText(), true);
    }
    zo::SetProgram(nullptr);
    zo::SetMessageBoxes(nullptr);
    pf::SetDialogs(nullptr);
    if (messageUnseen && (result == 0 || result == 1))
        result = kExitMessageUnseen;
    return result;
}

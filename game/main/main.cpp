// velkin: the snooker client. Its program object runs the whole client; the entry only
// makes it, runs it and lets it go.
#include "engine/frame/zoMessageBoxes.h"
#include "game/main/host_program.h"
#include "platform/os/pfMessageBox.h"
#include "platform/os/pfUtf8.h"
#include "platform/window/pfDialog.h"
#include "platform/window/pfSdlMessageBox.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    std::string error;
    std::unique_ptr<pf::MessageBoxes> boxes = pf::MakeScriptedMessageBoxesFromEnvironment(error);
    if (!error.empty()) {
        std::fprintf(stderr, "velkin: %s\n", error.c_str());
        return 1;
    }
    if (!boxes)
        boxes = pf::MakeSdlMessageBoxes();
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
    g::HostProgram* program = new g::HostProgram;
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
    return result;
}

// quenlo: brings the installation in the current folder up to date from the update
// server, then starts the client beside it.
#include "base/xLogOutput.h"
#include "base/xStr.h"
#include "platform/os/pfMessageBox.h"
#include "platform/os/pfProcess.h"
#include "platform/os/pfUtf8.h"
#include "platform/window/pfSdlMessageBox.h"
#include "updater/updater_program.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

updater::UpdateFlags gFlags;

extern "C" void OnStopSignal(int number) { updater::RequestStop(gFlags, number); }

// SIGTERM and SIGINT end the run as a confirmed cancel does, so that no download is left
// half-way. Installed before the window starts SDL, which then keeps its own away.
void StopOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT})
        sigaction(number, &action, nullptr);
}

void LogToStandardError(const std::u16string& text)
{
    std::u16string line = text;
    // Colour codes are for the console; a terminal gets the text alone.
    if (line.size() >= 2 && line[0] == u'^' && line[1] >= u'0' && line[1] <= u'9')
        line.erase(0, 2);
    while (!line.empty() && line.front() == u'\n')
        line.erase(0, 1);
    while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r'))
        line.pop_back();
    // Names from the server and the settings are in the lines: none may start a line of
    // its own or speak to the terminal.
    std::fprintf(stderr, "quenlo: %s\n", pf::Utf16ToUtf8(x::EscapeControls(line)).c_str());
}

std::u16string CurrentFolder()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? pf::Utf8ToUtf16(buffer) : u".";
}

} // namespace

int main()
{
    x::LogOutput = &LogToStandardError;
    StopOnSignals();

    updater::UpdaterSetup setup;
    const std::u16string executable = pf::GetExecutablePath();
    const size_t slash = executable.find_last_of(u'/');
    setup.ownFileName = slash == std::u16string::npos ? executable : executable.substr(slash + 1);
    const std::u16string folder = slash == std::u16string::npos ? CurrentFolder() : executable.substr(0, slash);
    setup.clientPath = folder + u"/velkin";

    std::string error;
    std::unique_ptr<pf::MessageBoxes> boxes = pf::MakeScriptedMessageBoxesFromEnvironment(error);
    if (!error.empty()) {
        LogToStandardError(pf::Utf8ToUtf16(error));
        return 1;
    }
    // A question no window could show took its default answer: the log says which.
    if (!boxes)
        boxes = pf::MakeSdlMessageBoxes([](const std::string& line) { x::LogOutput(pf::Utf8ToUtf16(line)); });
    setup.messageBoxes = boxes.get();

    return updater::RunUpdater(setup, gFlags);
}

// gameserver: the local game server on 127.0.0.1 until SIGINT or SIGTERM. Every log line
// goes to the standard error and, with --log, to the file too.
#include "tools/gameserver/command_line.h"

#include "platform/os/pfUtf8.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <utility>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << gs::Usage();
        return 0;
    }
    gs::ProgramOptions options;
    std::string error;
    const bool parsed = gs::ParseCommandLine(args, options, error);
    if (!error.empty())
        std::cerr << "gameserver: " << error << "\n";
    if (!parsed) {
        std::cerr << gs::Usage();
        return 2;
    }
    // The signals that end the server wait for this thread alone.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    std::ofstream logFile, traceFile, transcriptFile;
    for (auto [file, name] : {std::pair{&logFile, &options.logFile}, std::pair{&traceFile, &options.traceFile},
                              std::pair{&transcriptFile, &options.transcriptFile}}) {
        if (name->empty())
            continue;
        file->open(*name, std::ios::app);
        if (!*file) {
            std::cerr << "gameserver: cannot write the file " << *name << "\n";
            return 1;
        }
    }
    std::mutex logMutex;
    // Flushed line by line: a test reads them while the server runs.
    if (traceFile)
        options.server.trace = [&](const std::string& line) { traceFile << line << "\n" << std::flush; };
    if (transcriptFile)
        options.server.transcript = [&](const std::u16string& player, const std::string& line) {
            transcriptFile << pf::Utf16ToUtf8(player) << ": " << line << "\n" << std::flush;
        };
    options.server.log = [&](const std::string& line) {
        std::lock_guard lock(logMutex);
        std::cerr << line << "\n";
        if (logFile) {
            logFile << line << "\n";
            logFile.flush();
        }
    };
    gs::Server server(options.server);
    if (!server.Start())
        return 1;
    int signal = 0;
    sigwait(&ending, &signal);
    options.server.log("ending on signal " + std::to_string(signal));
    return 0;
}

#pragma once
// The game server program's options: where it listens, who may log in, its clubs and
// tables, the frame's shot limit, its log file and, for tests, the files of its solvers'
// trace and of what it sent.
#include "tools/gameserver/server.h"

#include <string>
#include <vector>

namespace gs {

struct ProgramOptions {
    ServerOptions server;
    std::string address = "127.0.0.1";
    std::string accountsFile;
    std::string logFile;
    std::string traceFile;
    std::string transcriptFile;
};

// The options of the arguments after the program's name; false with the reason for an
// unknown option, a missing or bad value, an address other than loopback or an accounts
// file that gives nobody.
bool ParseCommandLine(const std::vector<std::string>& args, ProgramOptions& options, std::string& error);

// The text --help prints.
std::string Usage();

} // namespace gs

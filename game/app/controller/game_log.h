#pragma once
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace g {

// Whole messages are logged field by field, so a sound line is a field of a few hundred
// characters; one a peer stretches past this is cut, so one message cannot fill the log.
constexpr size_t kMaxGameLogLine = 1024;
// A club evening logs a few MiB; past this the lines come from a flood, not a game, and
// the rest of the run goes unlogged rather than filling the disk.
constexpr int64_t kMaxGameLogBytes = 16 * 1024 * 1024;
constexpr char16_t kGameLogFull[] = u"*** log size limit reached, later lines are dropped ***";

// The game's own text log: one process-wide narrow stream, without a buffer until the
// controller binds its file to it. Every part of the game writes its lines here.
std::ostream& GameLog();

// Points the game log at a buffer (null: nowhere) with its size limit counted anew.
void BindGameLog(std::streambuf* buffer);

// One line: its secrets starred, control characters (but tabs) escaped as "\xNN", cut
// past a sound length, then in the system code page, ended by "\r\n" and flushed,
// so that the file is whole up to the last line. Dropped while no file is bound, and
// after the one notice that the file reached its size limit.
void LogGameLine(const std::u16string& line);

// A float as the game log's stream writes it (the C locale's shortest form: "0.5", "1e+06").
std::u16string LogReal(double value);

} // namespace g

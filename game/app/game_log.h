#pragma once
#include <ostream>
#include <string>

namespace g {

// The game's own text log: one process-wide narrow stream, without a buffer until the
// controller binds its file to it. Every part of the game writes its lines here.
std::ostream& GameLog();

// One line: its secrets starred, in the system code page, ended by "\r\n" and flushed,
// so that the file is whole up to the last line. Dropped while no file is bound.
void LogGameLine(const std::u16string& line);

// A float as the game log's stream writes it (the C locale's shortest form: "0.5", "1e+06").
std::u16string LogReal(double value);

} // namespace g

#pragma once
#include <cstdint>
#include <string>

namespace x {

// Crash dumps. An exception that records its stack, or a fatal signal, writes a dump
// file (base/xCrashDump.h) named by the prefix, a three-digit number and ".tdmp"
// ("%s%03d.tdmp"), while dumps are enabled. The files wait until the next fatal-error
// report, the program's close or its next start; a report turns them into hexadecimal
// blocks in the run log:
//
//     "\nCRASH_DUMP:\n", each byte as "%02X" with "\n" after every 50th, "\nCRASH_DUMP.\n"
//
// and the switch "/ext_dump" turns the blocks of a saved log back into files
// "crash%03d.dmp". Nothing here throws, except that the extraction lets the failure to
// create a file pass to its caller; every other failure becomes a message in the text.

extern std::u16string CrashDumpPrefix;   // "crash" at start; the program frame sets it
void SetCrashPrefix(const std::u16string& prefix);

void EnableMiniDumps(bool on);   // off at start
bool MiniDumpsEnabled();

// Empties the dump error text; while dumps are enabled, writes the next dump file.
// A file that cannot be made or written leaves its reason in the dump error text
// ("Failed to open temporary dump file: " and the name, or "Failed to create
// minidump"); a written one moves the counter on.
void WriteMiniDump();
const std::u16string& GetDumpErrorText();

// Deletes every "*.tdmp" of the prefix's folder.
void DeletePendingDumps();

// The dump error text when there is one; otherwise the blocks of every dump file of
// the prefix's folder, each file deleted once encoded. Only files of our own dump form
// are encoded, and none above 1,048,576 bytes; those stay, with a message instead.
void GetPendingDumpsText(std::u16string& out);
std::u16string HexDumpBlock(const void* bytes, uint32_t length);

// Writes every block of the text into "crash000.dmp", "crash001.dmp" ... in the current
// folder. A block without its end marker ends the extraction without a file.
void ExtractDumps(const std::u16string& text);
void ExtractDumpsFromFile(const std::u16string& name);

} // namespace x

#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace snMsg {

// The number that identifies the computer at every login: the serial of its first fixed
// disk folded into decimal places, plus an offset chosen by the disk's maker. Computed
// afresh each time; never cached.

// The serial as a base-ten number whose digits may be 0 to 35 (letters count 10 to 35,
// case ignored, anything else 0), '-' skipped, modulo 2^64. "WD-W" skips one character
// more. 0 for an empty serial or one whose first byte is 0x80 or above.
uint64_t FoldSerial(std::string_view serial);

// 300000000 for "IBM-", 400000000 for "MAXTOR" or "Maxtor", 500000000 for "WDC ",
// else 600000000; case-sensitive, in that order.
int64_t ModelOffset(std::string_view model);

// The fold's remainder modulo 100000000 (with the fold's sign as a signed number) plus
// the model's offset: always between 200000001 and 699999999.
int64_t MachineIdSum(std::string_view serial, std::string_view model);
uint32_t MachineIdFromDisk(std::string_view serial, std::string_view model);

// A serial counts when its first or its twentieth character is a letter or a digit.
bool IsUsableSerial(std::string_view serial);

// The first fixed disk with a usable serial, as the system lists it; when none has one,
// the machine's identity file folded the same way.
uint32_t ComputeMachineId();
uint32_t ComputeMachineId(const std::string& blockFolder, const std::string& machineIdFile);

// The decimal text the login carries: no sign, no leading zeros.
std::u16string MachineIdText(uint32_t id);

// Where the computation's diagnostic lines go: the debug log, when the program has one.
using DiagnosticsFunc = void (*)(const std::u16string& text);
extern DiagnosticsFunc MachineIdDiagnostics;

} // namespace snMsg

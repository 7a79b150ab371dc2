/*
 * Turns a disk's serial and model into the 32-bit number that the login carries as text.
 * ComputeMachineId walks the disk list, picks a serial with its model, and hands both to
 * MachineIdSum, which adds the reduced fold of the serial to an offset chosen from the model. Each
 * listed disk and the result are also reported through MachineIdDiagnostics, the only state shared
 * here.
 */
#include "game/protocol/machine_id.h"

#include "base/xCodePage.h"
#include "base/xFormat.h"
#include "platform/os/pfDiskInfo.h"

#include <algorithm>

namespace snMsg {

DiagnosticsFunc MachineIdDiagnostics = nullptr;

namespace {

void Diagnose(const std::u16string& text)
{
    if (MachineIdDiagnostics)
        MachineIdDiagnostics(text);
}

bool IsAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

uint64_t DigitValue(char c)
{
    if (c >= '1' && c <= '9')
        return static_cast<uint64_t>(c - '0');
    if (c >= 'A' && c <= 'Z')
        return static_cast<uint64_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'z')
        return static_cast<uint64_t>(c - 'a' + 10);
    // '0' lands here along with spaces and punctuation, which still take up a decimal place in the
    // fold.
    return 0;
}

void DiagnoseDisk(const pf::DiskInfo& disk)
{
    Diagnose(x::FormatString(u"Drive Model Number________________: %s\n", x::ToWideAnsi(disk.model)));
    Diagnose(x::FormatString(u"Drive Serial Number_______________: %s\n", x::ToWideAnsi(disk.serial)));
    Diagnose(x::FormatString(u"Drive Controller Revision Number__: %s\n", x::ToWideAnsi(disk.revision)));
    Diagnose(disk.removable ? u"Drive Type________________________: Removable\n"
                            : u"Drive Type________________________: Fixed\n");
    Diagnose(x::FormatString(u"Drive Size________________________: %I64d bytes\n", static_cast<int64_t>(disk.sizeBytes)));
}

} // namespace

uint64_t FoldSerial(std::string_view serial)
{
    // The cast matters where char is signed: a byte of 0x80 or above would compare as negative.
    if (serial.empty() || static_cast<uint8_t>(serial[0]) >= 0x80)
        return 0;
    // The maker's prefix and the letter after it say nothing about the disk.
    if (serial.substr(0, 4) == "WD-W")
        serial.remove_prefix(std::min<size_t>(5, serial.size()));
    uint64_t v = 0;
    // "WD-WCA1-2" is cut to "A1-2" and folds as 10, 101, 1012; the hyphen adds no place.
    for (char c : serial) {
        if (c != '-')
            v = v * 10 + DigitValue(c);
    }
    return v;
}

int64_t ModelOffset(std::string_view model)
{
    if (model.find("IBM-") != std::string_view::npos)
        return 300000000;
    if (model.find("MAXTOR") != std::string_view::npos || model.find("Maxtor") != std::string_view::npos)
        return 400000000;
    if (model.find("WDC ") != std::string_view::npos)
        return 500000000;
    return 600000000;
}

int64_t MachineIdSum(std::string_view serial, std::string_view model)
{
    // A fold of 2^63 or more turns negative here, so the remainder can be as low as -99999999; the
    // smallest offset, 300000000, keeps the sum positive.
    const int64_t v = static_cast<int64_t>(FoldSerial(serial));
    return v % 100000000 + ModelOffset(model);
}

uint32_t MachineIdFromDisk(std::string_view serial, std::string_view model)
{
    return static_cast<uint32_t>(MachineIdSum(serial, model));
}

bool IsUsableSerial(std::string_view serial)
{
    // The length test guards the index, so a shorter serial counts only by its first character.
    return (!serial.empty() && IsAsciiAlnum(serial[0])) || (serial.size() >= 20 && IsAsciiAlnum(serial[19]));
}

uint32_t ComputeMachineId(const std::string& blockFolder, const std::string& machineIdFile)
{
    std::string serial, model;
    Diagnose(u"\nTrying to read the drive IDs using physical access with zero rights\n");
    for (const pf::DiskInfo& disk : pf::ListDisks(blockFolder)) {
        DiagnoseDisk(disk);
        // An empty serial means none chosen yet; a usable one is never empty, so the first match
        // stays while the loop goes on to report the other disks.
        if (serial.empty() && !disk.removable && IsUsableSerial(disk.serial)) {
            serial = disk.serial;
            model = disk.model;
        }
    }
    // No model goes with this text, so its offset is 600000000.
    if (serial.empty())
        serial = pf::ReadMachineIdText(machineIdFile);

    const int64_t sum = MachineIdSum(serial, model);
    Diagnose(x::FormatString(u"\nHard Drive Serial Number__________: %s\n", x::ToWideAnsi(serial)));
    Diagnose(x::FormatString(u"\nHard Drive Model Number___________: %s\n", x::ToWideAnsi(model)));
    Diagnose(x::FormatString(u"\nComputer ID_______________________: %I64d\n", sum));
    return static_cast<uint32_t>(sum);
}

uint32_t ComputeMachineId()
{
    return ComputeMachineId("/sys/block", "/etc/machine-id");
}

std::u16string MachineIdText(uint32_t id)
{
    return x::FormatString(u"%u", id);
}

} // namespace snMsg

/*
 * Writes the state of a fault, the loaded modules and the stack into numbered dump files, and
 * later turns those files into hexadecimal text and back. Static initialization hooks
 * WriteMiniDump into MiniDumpWriter, but until EnableMiniDumps turns dumps on, a call does no more
 * than clear the error text. GetPendingDumpsText encodes the waiting files and deletes them, and
 * ExtractDumps reverses HexDumpBlock on a saved log. The prefix, the enabled flag, the counter and
 * the error text are shared by the whole process.
 */
#include "base/xMiniDump.h"

#include "base/xCrashDump.h"
#include "base/xException.h"
#include "base/xFileStream.h"
#include "base/xFind.h"
#include "base/xFormat.h"
#include "base/xMemoryStream.h"
#include "base/xPackFile.h"
#include "base/xPath.h"
#include "base/xStackReport.h"
#include "platform/os/pfFiles.h"
#include "platform/os/pfStackTrace.h"
#include "platform/os/pfUtf8.h"

#include <cstdio>
#include <vector>

namespace x {

namespace {

constexpr uint32_t kMaxDumpSize = 1048576;
constexpr size_t kBytesPerLine = 50;
constexpr int kMaxDumpFrames = 128;

bool gMiniDumpsEnabled = false;
// Starts at 0 in each run, and files are opened with "wb", so a dump left under the same number is
// replaced.
int32_t gDumpCounter = 0;

std::u16string& DumpErrorText()
{
    // Built on first use, so a dump requested while other statics are still being initialized
    // finds a valid string.
    static std::u16string text;
    return text;
}

// The folder part of the prefix, with its separator: the per-user folders are the
// system's paths, so '/' counts as well as '\'.
std::u16string PrefixFolder()
{
    const size_t slash = CrashDumpPrefix.find_last_of(u"\\/");
    // "logs/crash" gives "logs/"; a plain "crash" gives an empty folder, so the search pattern is
    // just "*.tdmp".
    return slash == std::u16string::npos ? std::u16string() : CrashDumpPrefix.substr(0, slash + 1);
}

std::vector<std::u16string> PendingDumpNames()
{
    // The names are gathered before a caller deletes anything, so deletion never disturbs a
    // running search. They carry no folder; callers put it in front.
    std::vector<std::u16string> names;
    file::Find find;
    find.Begin(PrefixFolder() + u"*.tdmp");
    while (find.Next()) {
        if (!find.IsFolder())
            names.push_back(find.GetName());
    }
    // The names already found stay good when closing the search fails, so that exception ends
    // here.
    try {
        find.Close();
    } catch (const Exception&) {
    }
    return names;
}

CrashDump MakeDump()
{
    CrashDump dump;
    // Without a fault context the dump keeps its default signal and address and an empty register
    // list.
    if (const pf::FaultContext* fault = GetFaultContext()) {
        dump.signal = fault->signal;
        dump.faultAddress = fault->faultAddress;
        for (int i = 0; i < fault->registerCount; ++i)
            dump.registers.push_back({pf::Utf8ToUtf16(fault->registers[i].name), fault->registers[i].value});
    }
    for (const pf::LoadedModule& module : pf::GetLoadedModules())
        dump.modules.push_back({module.base, pf::Utf8ToUtf16(module.path)});
    StackFrame frames[kMaxDumpFrames];
    const int count = CaptureStackFrames(frames, kMaxDumpFrames);
    for (int i = 0; i < count; ++i)
        dump.frames.push_back(frames[i].address);
    dump.report = GetStackReport();
    return dump;
}

// Plain C files: a failure here must not throw, since a thrown exception records a
// dump in turn.
bool WriteWholeFile(std::FILE* file, const mStream& bytes)
{
    return std::fwrite(bytes.buffer, 1, bytes.size, file) == bytes.size;
}

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }
// Valid only for characters that IsHexDigit accepts: '7' gives 7 and 'C' gives 12.
uint8_t HexValue(char16_t c) { return static_cast<uint8_t>(c <= u'9' ? c - u'0' : c - u'A' + 10); }
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

// Every exception that records its stack asks for a dump from the start on.
const bool kInstalled = (MiniDumpWriter = &WriteMiniDump, true);

} // namespace

// The folder part also decides where pending dumps are looked for, so files written under a former
// folder are no longer found.
void SetCrashPrefix(const std::u16string& prefix) { CrashDumpPrefix = prefix; }

void EnableMiniDumps(bool on)
{
    (void)kInstalled;
    gMiniDumpsEnabled = on;
}
bool MiniDumpsEnabled() { return gMiniDumpsEnabled; }
const std::u16string& GetDumpErrorText() { return DumpErrorText(); }

void WriteMiniDump()
{
    std::u16string& error = DumpErrorText();
    error.clear();
    if (!gMiniDumpsEnabled)
        return;
    const std::u16string name = FormatString(u"%s%03d.tdmp", CrashDumpPrefix, gDumpCounter);
    std::FILE* file = std::fopen(file::NativePath(name).c_str(), "wb");
    if (!file) {
        error = u"Failed to open temporary dump file: " + name + u"\n";
        return;
    }
    bool written = false;
    // A standard exception while gathering the dump or growing the stream becomes written = false,
    // so the file is still closed below.
    try {
        mStream bytes(4096);
        MakeDump().Write(bytes);
        written = WriteWholeFile(file, bytes);
    } catch (const std::exception&) {
        written = false;
    }
    // Closing flushes buffered bytes, so a full disk may show up only here. After a failure the
    // counter stays, and the next dump reuses the same file name.
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        ++gDumpCounter;
    else
        error = u"Failed to create minidump\n";
}

void DeletePendingDumps()
{
    const std::u16string folder = PrefixFolder();
    for (const std::u16string& name : PendingDumpNames())
        pf::DeleteFile(file::NativePath(folder + name));
}

std::u16string HexDumpBlock(const void* bytes, uint32_t length)
{
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    std::u16string block = u"\nCRASH_DUMP:\n";
    // Two digits a byte, one line break per 50 bytes and room for the end marker: 120 bytes need
    // 240 digits, 2 breaks and 13 characters of marker.
    block.reserve(block.size() + length * 2 + length / kBytesPerLine + 16);
    for (uint32_t i = 0; i < length; ++i) {
        block += kDigits[data[i] >> 4];
        block += kDigits[data[i] & 0xF];
        if ((i + 1) % kBytesPerLine == 0)
            block += u'\n';
    }
    block += u"\nCRASH_DUMP.\n";
    return block;
}

void GetPendingDumpsText(std::u16string& out)
{
    // A recorded error replaces the whole report: the files stay on disk, and the text remains
    // until the next WriteMiniDump clears it.
    if (!DumpErrorText().empty()) {
        out = DumpErrorText();
        return;
    }
    out.clear();
    const std::u16string folder = PrefixFolder();
    for (const std::u16string& name : PendingDumpNames()) {
        const std::u16string path = folder + name;
        const std::string native = file::NativePath(path);
        std::FILE* file = std::fopen(native.c_str(), "rb");
        if (!file) {
            out += u"Failed to open temporary dump file: " + name + u"\n";
            continue;
        }
        const pf::FileInfo info = pf::GetFileInfo(native);
        // Checked before the buffer is allocated; a file of exactly 1048576 bytes still passes.
        if (info.size > kMaxDumpSize) {
            std::fclose(file);
            out += FormatString(u"Crash dump too big (%llu)", static_cast<unsigned long long>(info.size));
            continue;
        }
        std::vector<uint8_t> bytes(static_cast<size_t>(info.size));
        const bool read = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
        std::fclose(file);
        if (!read) {
            out += u"Failed to read crash dump";
            continue;
        }
        // A stray file under our name is never copied into a log: it may hold anything.
        if (!CrashDump::IsDump(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
            out += u"Not a crash dump: " + name + u"\n";
            continue;
        }
        std::u16string block = HexDumpBlock(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // Deleted only once its block is complete. If deletion fails the block is kept, and the
        // next report encodes the file again.
        if (pf::DeleteFile(native) != 0)
            block += u"Failed to delete crash dump file: " + path + u"\n";
        out += block;
    }
}

void ExtractDumps(const std::u16string& text)
{
    static const std::u16string kStart = u"CRASH_DUMP:";
    static const std::u16string kEnd = u"CRASH_DUMP.";
    constexpr size_t kDigitsOffset = 12;   // "CRASH_DUMP:\n"
    int32_t n = 0;
    size_t position = 0;
    for (;;) {
        const size_t start = text.find(kStart, position);
        if (start == std::u16string::npos)
            return;
        // The markers differ only in their last character, ':' or '.', so the search for the end
        // cannot match a start marker.
        const size_t end = text.find(kEnd, start + kStart.size());
        if (end == std::u16string::npos)
            return;   // a cut-off block: nothing sound to write
        fStream file(FormatString(u"crash%03d.dmp", n), "wb");
        // When the end marker follows the start marker directly, the offset 12 would pass it; the
        // minimum stops at 11 and the file stays empty.
        size_t i = std::min(start + kDigitsOffset, end);
        for (;;) {
            while (i < end && IsSpace(text[i]))
                ++i;
            // Any character that is neither whitespace nor an upper-case hex digit ends this
            // block, and the bytes written so far remain.
            if (i >= end || !IsHexDigit(text[i]))
                break;
            uint8_t byte = HexValue(text[i++]);
            // "A5" gives 10 * 16 + 5 = 165; a lone "A" before whitespace or the end gives 10.
            if (i < end && IsHexDigit(text[i]))
                byte = static_cast<uint8_t>(byte * 16 + HexValue(text[i++]));
            file.Write(&byte, 1);
        }
        file.Close();
        position = end + kEnd.size();
        ++n;
    }
}

void ExtractDumpsFromFile(const std::u16string& name)
{
    ExtractDumps(file::ReadText(name));
}

} // namespace x

/*
 * Notes the addresses of a call stack when an exception records it and turns them into text later.
 * Static initialisation installs NoteFrames and WriteReport as the two hooks: the first fills
 * gFrames and sets gPending, the second loads the symbols and feeds each frame to a
 * StackReportWriter, which appends to the caller's string and is closed with Finish. The frames
 * sit in one process-wide buffer, so a new recording replaces one not yet written.
 */
#include "base/xStackReport.h"

#include "base/xException.h"
#include "base/xFormat.h"
#include "platform/os/pfUtf8.h"


namespace x {

namespace {

constexpr int kMaxFrames = 128;

// Not owned. While it is set, the walk is cut to start at its program counter.
const pf::FaultContext* gFault = nullptr;

// The frames of the last recording, waiting to be written as text.
StackFrame gFrames[kMaxFrames];
int gFrameCount = 0;
bool gPending = false;

std::u16string Wide(const std::string& text) { return pf::Utf8ToUtf16(text); }

// The fraction of a symbol name that the report lists: letters, digits and '_'.
bool IsPlainName(const std::string& name)
{
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain)
            return false;
    }
    return true;
}

void NoteFrames(std::u16string&)
{
    gFrameCount = CaptureStackFrames(gFrames, kMaxFrames);
    gPending = true;
}

void WriteReport(std::u16string& report)
{
    // Without a new recording the report keeps its text; past this point the writer's constructor
    // empties it.
    if (!gPending)
        return;
    gPending = false;
    const bool symbols = InitDebugSymbols();
    StackReportWriter writer(report, symbols);
    for (int i = 0; i < gFrameCount; ++i) {
        const StackFrame& frame = gFrames[i];
        if (symbols)
            writer.AddFrame(frame.address, DebugSymbolState->Describe(frame.address, frame.exact));
        else
            writer.AddRawFrame(frame.address, pf::LocateCode(frame.address).offset);
    }
    writer.Finish();
}

// The recording of every exception goes through these two from the start on.
const bool kInstalled = (StackWalker = &NoteFrames, StackReportFinisher = &WriteReport, true);

} // namespace

bool InitDebugSymbols()
{
    (void)kInstalled;
    std::unique_ptr<pf::SymbolTable>& symbols = DebugSymbolState;
    // Load is tried once: after a failure the table still exists, so later calls only ask
    // IsLoaded.
    if (!symbols) {
        symbols = std::make_unique<pf::SymbolTable>();
        symbols->Load();
    }
    return symbols->IsLoaded();
}

[[gnu::noinline]] int CaptureStackFrames(StackFrame* frames, int capacity)
{
    if (!frames || capacity <= 0)
        return 0;
    // Twice the report's limit, so that frames dropped ahead of the origin need not shorten the
    // outer end.
    uintptr_t addresses[kMaxFrames * 2];
    const int count = pf::CaptureStack(addresses, kMaxFrames * 2, 1);
    // The walk passes through the recording's own frames, and for a fault through the
    // signal's: the report starts where the fault struck, or else in the code that
    // asked for the recording.
    const uintptr_t origin = gFault ? gFault->programCounter : reinterpret_cast<uintptr_t>(StackWalkOrigin);
    // If the origin is zero or not among the addresses, first stays 0 and the walk is kept from
    // its start. With the origin at index 5 of 40 and room enough, frames 5 to 39 are returned.
    int first = 0;
    for (int i = 0; origin != 0 && i < count; ++i) {
        if (addresses[i] == origin) {
            first = i;
            break;
        }
    }
    int written = 0;
    // Only the first frame can be exact, and only when the fault's own address was found in the
    // walk.
    for (int i = first; i < count && written < capacity; ++i)
        frames[written++] = {addresses[i], gFault && i == first && addresses[i] == gFault->programCounter};
    return written;
}

void SetFaultContext(const pf::FaultContext* context) { gFault = context; }
const pf::FaultContext* GetFaultContext() { return gFault; }

StackReportWriter::StackReportWriter(std::u16string& report, bool symbols) : report_(report), symbols_(symbols)
{
    if (report_.capacity() < kCapacity)
        report_.reserve(kCapacity);
    report_.clear();
    if (symbols_) {
        Append(u"\nSTACK:\n");
    } else {
        Append(u"\nFRAMES:\n");
        // An int32_t takes at most 11 characters, as in -2147483648, so Finish can write the count
        // here without touching the first frame.
        const size_t before = report_.size();
        Append(std::u16string(11, u' '));
        if (report_.size() != before)
            countAt_ = before;
    }
}

void StackReportWriter::Append(const std::u16string& text)
{
    // The end marker always keeps its room, so a full report is still a closed one.
    constexpr size_t kEndRoom = 8;
    // Text goes in whole or not at all. The report stays at 65,527 units or fewer here, and the
    // seven of "FRAMES." then make 65,534, still below kCapacity.
    if (report_.size() + text.size() + kEndRoom < kCapacity)
        report_ += text;
}

void StackReportWriter::AddFrame(uintptr_t address, const pf::FrameSymbol& symbol)
{
    // Counts the frames offered, even one whose text Append then turns away.
    ++count_;
    std::u16string text = FormatString(u"\n%3d. ", count_);
    if (address == 0) {
        text += u"Error: EIP=0\n";
    } else {
        text += FormatString(u"%-30s", symbol.name.empty() ? std::u16string(u"(no symbol name)") : Wide(symbol.name));
        if (symbol.file.empty())
            text += u"(no file name)\n";
        else
            text += FormatString(u"(%s@%d)\n", Wide(symbol.file), symbol.line);
        switch (symbol.scope) {
        case pf::FrameSymbol::Scope::None:
            text += u"    (no context information)\n";
            break;
        case pf::FrameSymbol::Scope::Failed:
            text += u"    (no symbols available)\n";
            break;
        case pf::FrameSymbol::Scope::Found:
            // Values are not read: the column stays 00000000.
            for (const pf::FrameSymbol::Local& local : symbol.locals) {
                if (IsPlainName(local.name))
                    text += FormatString(u"    %c %-30s = %08x\n", local.parameter ? u'P' : u' ', Wide(local.name), 0);
            }
            break;
        }
    }
    Append(text + u"\n\n");
}

void StackReportWriter::AddRawFrame(uintptr_t address, uintptr_t moduleOffset)
{
    ++count_;
    const uint64_t values[2] = {address, moduleOffset};
    std::u16string text = u"\n";
    int written = 0;
    for (const uint64_t value : values) {
        // Low half first: 0x00007F1234567890 becomes 0x34567890 0x00007F12. Two values make four
        // words, so the inner line break comes once, after the last.
        for (const uint32_t word : {uint32_t(value), uint32_t(value >> 32)}) {
            text += FormatString(u" 0x%08X", word);
            if (++written % 4 == 0)
                text += u"\n";
        }
    }
    Append(text + u"\n\n");
}

void StackReportWriter::Finish()
{
    // Into the room Append kept free.
    const char16_t* end = symbols_ ? u"STACK." : u"FRAMES.";
    if (report_.size() + std::char_traits<char16_t>::length(end) < kCapacity)
        report_ += end;
    // Replaces as many spaces as the count has digits, so nothing after it moves: 12 covers two
    // spaces and leaves nine.
    if (!symbols_ && countAt_ != std::u16string::npos) {
        const std::u16string count = FormatString(u"%d", count_);
        report_.replace(countAt_, count.size(), count);
    }
}

} // namespace x

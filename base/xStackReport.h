#pragma once
#include "platform/os/pfFatalSignal.h"
#include "platform/os/pfStackTrace.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace x {

// The text report of a thread's call stack that crash reports carry. An exception that
// records its stack only notes the frames (base/xException.h); the text is made when
// the report is first read, with symbol names, source lines and the names of the
// locals where the debug information gives them:
//
//     "\nSTACK:\n" then for each frame "\n", "%3d. ", the frame text, "\n\n"; "STACK."
//
// and without symbols the raw form, each frame as the words of its record (the address
// and its offset in its module, low half first) and the count written over the first
// of 11 spaces reserved after the head:
//
//     "\nFRAMES:\n" + 11 spaces, then for each frame "\n", the words " 0x%08X" with "\n"
//     after every fourth, "\n\n"; "FRAMES."

// Once per process: the symbol handler over every module of the process; answers
// whether it loaded. Later calls only answer.
bool InitDebugSymbols();
// The symbol handler's state: empty until InitDebugSymbols makes it, released at exit
// in the place base/xStartup.h gives it.
extern std::unique_ptr<pf::SymbolTable> DebugSymbolState;

// One frame of a walk: its code address and whether that is the very instruction that
// failed, rather than a return address.
struct StackFrame {
    uintptr_t address = 0;
    bool exact = false;
};

// The current thread's frames, innermost first, from the function that called this one
// on; while a fatal signal is being reported, from the failing instruction on.
int CaptureStackFrames(StackFrame* frames, int capacity);

// The fault being reported: set by the fatal-signal report for the length of its work,
// so that stack and dump start at the failing instruction and the dump holds the
// registers.
void SetFaultContext(const pf::FaultContext* context);
const pf::FaultContext* GetFaultContext();

// Writes the report's text into a buffer of 65,536 units (the terminator included):
// text that would not fit is not written.
class StackReportWriter {
public:
    static constexpr size_t kCapacity = 65536;

    StackReportWriter(std::u16string& report, bool symbols);   // empties it, writes the head

    // With symbols the frame's text from its description; without, its raw record.
    void AddFrame(uintptr_t address, const pf::FrameSymbol& symbol);
    void AddRawFrame(uintptr_t address, uintptr_t moduleOffset);
    void Finish();

private:
    void Append(const std::u16string& text);

    std::u16string& report_;
    bool symbols_;
    int32_t count_ = 0;
    size_t countAt_ = std::u16string::npos;
};

} // namespace x

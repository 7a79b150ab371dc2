#include "platform/os/pfFatalSignal.h"

#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <iterator>

namespace pf {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGFPE, SIGILL, SIGBUS, SIGABRT};
constexpr size_t kSignalCount = std::size(kSignals);
// Room for the report's symbol lookups, which read debug information on this stack.
constexpr size_t kAlternateStackSize = size_t(1) << 19;

// A report that cannot finish (the allocator's lock held by the thread that failed, a
// heap the fault left broken) must not keep the process: after this long it ends as the
// fault would have ended it.
constexpr unsigned kDefaultReportSeconds = 30;

std::atomic<FatalSignalFunc> gHandler{nullptr};
std::atomic<unsigned> gReportSeconds{kDefaultReportSeconds};
std::atomic<int> gReportedSignal{0};
std::atomic<bool> gHandling{false};
bool gInstalled = false;
struct sigaction gPrevious[kSignalCount];
alignas(64) unsigned char gAlternateStack[kAlternateStackSize];

void RestorePrevious()
{
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &gPrevious[i], nullptr);
}

void ReadRegisters(FaultContext& context, void* machine)
{
    if (!machine)
        return;
    const ucontext_t& uc = *static_cast<const ucontext_t*>(machine);
    auto add = [&](const char* name, uint64_t value) {
        if (context.registerCount < FaultContext::kMaxRegisters)
            context.registers[context.registerCount++] = {name, value};
    };
#if defined(__x86_64__)
    static const struct {
        const char* name;
        int index;
    } kRegisters[] = {
        {"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX}, {"RSI", REG_RSI},
        {"RDI", REG_RDI}, {"RBP", REG_RBP}, {"RSP", REG_RSP}, {"R8", REG_R8},   {"R9", REG_R9},
        {"R10", REG_R10}, {"R11", REG_R11}, {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14},
        {"R15", REG_R15}, {"RIP", REG_RIP}, {"EFLAGS", REG_EFL},
    };
    for (const auto& r : kRegisters)
        add(r.name, static_cast<uint64_t>(uc.uc_mcontext.gregs[r.index]));
    context.programCounter = static_cast<uintptr_t>(uc.uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    static const char* const kNames[] = {"X0",  "X1",  "X2",  "X3",  "X4",  "X5",  "X6",  "X7",
                                         "X8",  "X9",  "X10", "X11", "X12", "X13", "X14", "X15",
                                         "X16", "X17", "X18", "X19", "X20", "X21", "X22", "X23",
                                         "X24", "X25", "X26", "X27", "X28", "X29", "X30"};
    for (int i = 0; i < 31; ++i)
        add(kNames[i], uc.uc_mcontext.regs[i]);
    add("SP", uc.uc_mcontext.sp);
    add("PC", uc.uc_mcontext.pc);
    add("PSTATE", uc.uc_mcontext.pstate);
    context.programCounter = static_cast<uintptr_t>(uc.uc_mcontext.pc);
#endif
}

// Allocates nothing and takes no lock: it runs while the report may hold them.
void OnReportTimeout(int)
{
    static const char kText[] = "The crash report did not finish in time\n";
    (void)!write(STDERR_FILENO, kText, sizeof kText - 1);
    _exit(128 + gReportedSignal.load());
}

void StartReportWatch(int signal)
{
    gReportedSignal.store(signal);
    struct sigaction action = {};
    action.sa_handler = &OnReportTimeout;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    alarm(gReportSeconds.load());
}

void OnFatalSignal(int signal, siginfo_t* info, void* machine)
{
    const FatalSignalFunc handler = gHandler.load();
    if (handler && !gHandling.exchange(true)) {
        StartReportWatch(signal);
        FaultContext context;
        context.signal = signal;
        if (info && signal != SIGABRT)
            context.faultAddress = reinterpret_cast<uintptr_t>(info->si_addr);
        ReadRegisters(context, machine);
        handler(context);
    }
    // Nothing ended the process: the handlers from before decide. A fault strikes again
    // when this returns; a signal that was sent is sent again.
    alarm(0);
    RestorePrevious();
    if (!info || info->si_code <= 0)
        raise(signal);
}

void UseAlternateStack()
{
    stack_t current = {};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
        current.ss_size >= kAlternateStackSize)
        return;
    stack_t stack = {};
    stack.ss_sp = gAlternateStack;
    stack.ss_size = kAlternateStackSize;
    sigaltstack(&stack, nullptr);
}

} // namespace

FatalSignalFunc SetFatalSignalHandler(FatalSignalFunc func)
{
    const FatalSignalFunc previous = gHandler.exchange(func);
    if (func && !gInstalled) {
        // The first backtrace loads the unwinder; that must not happen inside a handler.
        void* warmUp[1];
        backtrace(warmUp, 1);
        UseAlternateStack();
        struct sigaction action = {};
        action.sa_sigaction = &OnFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < kSignalCount; ++i)
            sigaction(kSignals[i], &action, &gPrevious[i]);
        gInstalled = true;
    } else if (!func && gInstalled) {
        RestorePrevious();
        gInstalled = false;
    }
    return previous;
}

FatalSignalFunc GetFatalSignalHandler() { return gHandler.load(); }

void SetFatalReportSeconds(unsigned seconds) { gReportSeconds.store(seconds > 0 ? seconds : kDefaultReportSeconds); }

const char* FatalSignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGBUS: return "SIGBUS";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

} // namespace pf

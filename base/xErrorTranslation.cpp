#include "base/xErrorTranslation.h"

#include "base/xCrashReport.h"
#include "base/xException.h"
#include "base/xStackReport.h"

#include <unistd.h>

namespace x {

ErrorTranslationGuard::ErrorTranslationGuard()
    : previousTranslator_(pf::SetFatalSignalHandler(&TranslateWin32Exception)),
      previousNewHandler_(std::set_new_handler(&OnOutOfMemory))
{
}

ErrorTranslationGuard::~ErrorTranslationGuard()
{
    if (previousTranslator_) {
        pf::SetFatalSignalHandler(previousTranslator_);
        previousTranslator_ = nullptr;
    }
    if (previousNewHandler_) {
        std::set_new_handler(previousNewHandler_);
        previousNewHandler_ = nullptr;
    }
}

void TranslateWin32Exception(const pf::FaultContext& context)
{
    SetFaultContext(&context);
    {
        const Exception error(u"WIN32 exception", 0, true);
        ReportFatalError(error.GetText(), context.signal);
    }
    _exit(128 + context.signal);
}

void OnOutOfMemory()
{
    // The stack is only noted here; its text is written when someone reads it, by
    // when memory may be back. An allocation that fails inside fails at once.
    static thread_local bool inside = false;
    if (!inside) {
        inside = true;
        try {
            CaptureStackReport();
        } catch (...) {
        }
        inside = false;
    }
    throw std::bad_alloc();
}

} // namespace x

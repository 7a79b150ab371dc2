#include "engine/net/zoNetLog.h"

#include "base/xLogOutput.h"

#include <mutex>

namespace zo {

void NetLog(const std::u16string& text)
{
    // The transports' worker threads log too; one line at a time reaches the sink.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (x::LogOutput)
        x::LogOutput(text);
}

} // namespace zo

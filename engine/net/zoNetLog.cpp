#include "engine/net/zoNetLog.h"

#include "base/xLogOutput.h"

namespace zo {

void NetLog(const std::u16string& text)
{
    if (x::LogOutput)
        x::LogOutput(text);
}

} // namespace zo

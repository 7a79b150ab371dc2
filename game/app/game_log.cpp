#include "game/app/game_log.h"

#include "base/xSecrets.h"
#include "base/xStr.h"

namespace g {

std::ostream& GameLog()
{
    static std::ostream stream(nullptr);
    return stream;
}

void LogGameLine(const std::u16string& line)
{
    std::ostream& log = GameLog();
    if (!log.rdbuf())
        return;
    log << x::ToNarrow(x::HideSecrets(line)) << "\r\n";
    log.flush();
}

} // namespace g

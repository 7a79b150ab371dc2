/*
 * Gives the game one shared text log, whose lines are dropped until a buffer is bound to the
 * stream.
 */
#include "game/app/game_log.h"

#include "base/xSecrets.h"
#include "base/xStr.h"

#include <locale>
#include <sstream>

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

std::u16string LogReal(double value)
{
    std::ostringstream out;
    // Without the classic locale, a global one with a decimal comma could turn "0.5" into "0,5".
    out.imbue(std::locale::classic());
    out << value;
    const std::string text = out.str();
    return std::u16string(text.begin(), text.end());
}

} // namespace g

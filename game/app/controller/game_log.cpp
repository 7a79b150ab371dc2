#include "game/app/controller/game_log.h"

#include "base/xSecrets.h"
#include "base/xStr.h"

#include <cstdio>
#include <locale>
#include <sstream>

namespace g {

namespace {


bool IsLogControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

// A line as the log may hold it: control characters (but the tab that indents field lists)
// as "\xNN" or "\uNNNN", so that nobody's text can end a line or start a forged one.
std::u16string Escaped(const std::u16string& line)
{
    std::u16string out;
    const size_t keep = std::min(line.size(), kMaxGameLogLine);
    out.reserve(keep + 16);
    for (size_t i = 0; i < keep; ++i) {
        const char16_t c = line[i];
        if (c == u'\t' || !IsLogControl(c)) {
            out += c;
            continue;
        }
        char escape[8];
        std::snprintf(escape, sizeof escape, c < 0x100 ? "\\x%02X" : "\\u%04X", unsigned(c));
        out.append(escape, escape + std::char_traits<char>::length(escape));
    }
    if (line.size() > keep)
        out += u"... (" + x::IntToStr(int32_t(std::min<size_t>(line.size() - keep, 0x7FFFFFFF))) + u" more)";
    return out;
}

// Set once the notice is written; a new binding starts the count again.
bool& LogFull()
{
    static bool full = false;
    return full;
}

} // namespace

std::ostream& GameLog()
{
    static std::ostream stream(nullptr);
    return stream;
}

void BindGameLog(std::streambuf* buffer)
{
    GameLog().rdbuf(buffer);
    GameLog().clear();
    LogFull() = false;
}

void LogGameLine(const std::u16string& line)
{
    std::ostream& log = GameLog();
    if (!log.rdbuf() || LogFull())
        return;
    const std::string text = x::ToNarrow(x::HideSecrets(Escaped(line)));
    const std::streamoff at = log.tellp();
    // The notice always has its room: a line that would take it ends the log.
    if (at >= 0 && int64_t(at) + int64_t(text.size()) + int64_t(sizeof kGameLogFull) + 4 > kMaxGameLogBytes) {
        LogFull() = true;
        log << x::ToNarrow(kGameLogFull) << "\r\n";
    } else {
        log << text << "\r\n";
    }
    log.flush();
}

std::u16string LogReal(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    const std::string text = out.str();
    return std::u16string(text.begin(), text.end());
}

} // namespace g

/*
 * Writes log text in stages: text goes to the virtual WriteIndented, which hides secrets and, in
 * the HTML log, escapes markup, then to WriteHidden, which opens the file if needed, writes and
 * flushes. OpenOnDemand decides between appending and restarting until one open succeeds. A
 * restart writes its header back through WriteHidden, so open_ and opening_ guard against
 * re-entry. Stream exceptions are swallowed on the way, so callers do not see them. A separate
 * function deletes the oldest files matching a mask.
 */
#include "base/xLog.h"

#include "base/xColorCode.h"
#include "base/xException.h"
#include "base/xFind.h"
#include "base/xPath.h"
#include "base/xSecrets.h"
#include "platform/os/pfFiles.h"

#include <algorithm>
#include <vector>

namespace x::file {

namespace {

int32_t Length(const char16_t* text)
{
    return text ? static_cast<int32_t>(std::char_traits<char16_t>::length(text)) : 0;
}

} // namespace

Log::Log(const char16_t* name) : name_(name ? name : u"errors.log") {}

void Log::SetFileName(const std::u16string& name)
{
    Close();
    name_ = name;
}

void Log::Close()
{
    if (!open_)
        return;
    // Cleared before the stream is closed, so that a close that throws still leaves the log shut
    // and the next write opens it again.
    open_ = false;
    try {
        stream_.Close();
    } catch (const Exception&) {
    }
}

void Log::OpenOnDemand()
{
    if (open_)
        return;
    bool restart = false;
    if (checkPending_) {
        fStream probe;
        // A file that exists but cannot be opened for reading counts as missing here.
        if (!probe.TryOpen(name_, "rb")) {
            restart = true;
        } else {
            try {
                const uint32_t size = probe.GetSize();
                if (static_cast<int64_t>(size) > sizeLimit_) {
                    restart = true;
                } else if (size >= 2) {
                    uint8_t mark[2] = {};
                    restart = probe.Read(mark, 2) != 2 || mark[0] != 0xFF || mark[1] != 0xFE;
                }
            } catch (const Exception&) {
                restart = true;
            }
        }
    }
    try {
        if (restart) {
            stream_.Open(name_, "wb");
            // Must be set before the header is written: WriteHeader comes back through WriteHidden
            // into OpenOnDemand, which would otherwise begin another restart.
            open_ = true;
            static const uint8_t kByteOrderMark[] = {0xFF, 0xFE};
            stream_.Write(kByteOrderMark, 2);
            // The header goes straight to the file, even on a log closed after each write.
            opening_ = true;
            WriteHeader();
            opening_ = false;
        } else {
            stream_.Open(name_, "ab");
            open_ = true;
        }
        stream_.Seek(0, SEEK_END);
        // Cleared only after the open has succeeded, so a failed one repeats the check, while a
        // log closed after each write is later reopened for appending whatever its size.
        checkPending_ = false;
    } catch (const Exception&) {
        opening_ = false;
        Close();
    }
}

void Log::WriteIndented(const char16_t* text, int32_t length, int32_t indentation)
{
    const std::u16string plain =
        text ? HideSecrets(std::u16string_view(text, static_cast<size_t>(std::max(length, 0)))) : std::u16string();
    // A null text is passed on as null, not as an empty string, so the file is opened but not even
    // indentation is written.
    WriteHidden(text ? &plain : nullptr, indentation);
}

void Log::WriteHidden(const std::u16string* text, int32_t indentation)
{
    OpenOnDemand();
    if (open_ && text) {
        std::u16string out(static_cast<size_t>(std::max(indentation, 0)) * 2, u' ');
        out += *text;
        try {
            stream_.WriteText(out);
            // A run that is killed keeps every line written before.
            stream_.Flush();
        } catch (const Exception&) {
        }
    }
    if (closeAfterWrite_ && !opening_)
        Close();
}

Log& Log::operator<<(const char16_t* text)
{
    WriteIndented(text, Length(text), indentation_);
    return *this;
}

void Log::WriteString(const char16_t* text)
{
    WriteIndented(text, Length(text), indentation_);
}

void Log::WriteLine(const std::u16string& text)
{
    WriteIndented(text.c_str(), static_cast<int32_t>(text.size()), indentation_);
    WriteIndented(u"\n", 1, 0);
}

void Log::BeginBlock(const std::u16string& title)
{
    WriteIndented(title.c_str(), static_cast<int32_t>(title.size()), indentation_);
    WriteIndented(u"\n", 1, 0);
    WriteIndented(u"{", 1, indentation_);
    WriteIndented(u"\n", 1, 0);
    // The title and brace stand at the old level and what follows one step deeper: at level 1 the
    // brace gets two spaces and the content four.
    ++indentation_;
}

void Log::EndBlock(const std::u16string& text)
{
    // Lowered before writing, so the closing brace lines up with its opening one; a surplus
    // EndBlock stays at level 0.
    if (indentation_ > 0)
        --indentation_;
    const std::u16string line = u"} " + text;
    WriteIndented(line.c_str(), static_cast<int32_t>(line.size()), indentation_);
    WriteIndented(u"\n", 1, 0);
}

void Log::WriteSeparator()
{
    const std::u16string line = u"\n" + std::u16string(66, u'-') + u"\n";
    WriteString(line.c_str());
}

void Log::WriteHeader() {}

void HtmlLog::WriteSeparator()
{
    // The base version is named because the override in this class would escape the tag into
    // visible text.
    Log::WriteIndented(u"<HR>\n", 5, 0);
}

void HtmlLog::WriteHeader()
{
    static const char16_t* const kPage[] = {
        u"<Html>\n", u"<Head>\n", u"<Title>Log File</Title>\n", u"</Head>\n",
        u"<Body BgColor = #000000>\n", u"<Pre><Code>\n", u"<Font color = #FFFFFF>\n",
    };
    for (const char16_t* text : kPage)
        Log::WriteIndented(text, Length(text), 0);
}

void HtmlLog::WriteIndented(const char16_t* text, int32_t, int32_t)
{
    if (!text) {
        WriteHidden(nullptr, 0);
        return;
    }
    const std::u16string plain = HideSecrets(text);
    std::u16string out;
    out.reserve(plain.size() + 32);
    bool coloured = false;
    for (size_t i = 0; i < plain.size(); ++i) {
        const char16_t c = plain[i];
        if (ColorCode::IsAt(plain, i)) {
            // The increment consumes the second unit of the colour code, so neither unit of the
            // pair reaches the page as text.
            const uint32_t rgb = ColorCode::Rgb(plain[++i]);
            out += u"<Font color = #";
            // Each channel is either off or full: 0x8000FF becomes FF00FF.
            out += (rgb & 0xFF0000) ? u"FF" : u"00";
            out += (rgb & 0x00FF00) ? u"FF" : u"00";
            out += (rgb & 0x0000FF) ? u"FF" : u"00";
            out += u">";
            coloured = true;
        } else if (c == u'&') {
            out += u"&amp;";
        } else if (c == u'<') {
            out += u"&lt;";
        } else if (c == u'>') {
            out += u"&gt;";
        } else if (c == u'"') {
            out += u"&quot;";
        } else {
            out += c;
        }
    }
    if (coloured)
        out += u"<Font color = #FFFFFF>";   // the next text starts white
    // Hidden before it was escaped: a second pass would take the escapes for values.
    WriteHidden(&out, 0);
}

void PruneFiles(const std::u16string& mask, uint32_t keep)
{
    struct Entry {
        int64_t time;
        std::u16string path;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(keep) * 2);
    // The folder part may end in '/' too: the per-user folders are the system's paths.
    const size_t slash = mask.find_last_of(u"\\/");
    const std::u16string folder = slash == std::u16string::npos ? u"" : mask.substr(0, slash + 1);
    Find find;
    find.Begin(mask);
    while (find.Next())
        entries.push_back({find.GetLastWriteTime(), folder + find.GetName()});
    find.Close();
    // Also keeps the unsigned subtraction below from wrapping. With 5 files and keep 3, the loop
    // goes over entries 0 and 1, the oldest.
    if (entries.size() <= keep)
        return;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.time < b.time; });
    for (size_t i = 0; i < entries.size() - keep; ++i)
        pf::DeleteFile(NativePath(entries[i].path));
}

} // namespace x::file

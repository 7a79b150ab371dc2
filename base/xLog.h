#pragma once
#include "base/xFileStream.h"

#include <cstdint>
#include <string>

namespace x::file {

// A UTF-16 text log, opened on the first write: appended to across runs, or restarted
// when the file is missing, larger than the size limit or does not begin with FF FE.
// Lines are indented in steps of two spaces; blocks are titled and put in braces.
// Nothing a log does fails towards its caller: a file that cannot be opened costs only
// the text of that write, and the next write tries again. Every write reaches the file
// at once. Registered secrets are written as "********".
class Log : public RefCount {
public:
    explicit Log(const char16_t* name = nullptr);   // null: "errors.log"
    explicit Log(const std::u16string& name) : Log(name.c_str()) {}
    ~Log() override = default;

    const std::u16string& GetFileName() const { return name_; }
    // Closes, then takes the name; a log opened before appends to the new file unchecked.
    void SetFileName(const std::u16string& name);
    void Close();

    // Closed after every write, so that everything so far is on disk whatever happens.
    void SetCloseAfterWrite(bool on) { closeAfterWrite_ = on; }
    // An existing file larger than this is restarted instead of appended to.
    void SetSizeLimit(int32_t bytes) { sizeLimit_ = bytes; }
    int32_t GetIndentation() const { return indentation_; }

    Log& operator<<(const char16_t* text);
    Log& operator<<(const std::u16string& text) { return *this << text.c_str(); }
    void WriteLine(const std::u16string& text);
    void BeginBlock(const std::u16string& title);
    void EndBlock(const std::u16string& text);

    virtual void WriteSeparator();
    virtual void WriteHeader();
    virtual void WriteString(const char16_t* text);
    virtual void WriteIndented(const char16_t* text, int32_t length, int32_t indentation);

protected:
    // Writes text whose secrets are hidden already (null: nothing, but the log opens).
    void WriteHidden(const std::u16string* text, int32_t indentation);

private:
    void OpenOnDemand();

    bool closeAfterWrite_ = false;
    int32_t sizeLimit_ = 0x7FFFFFFF;
    std::u16string name_;
    fStream stream_;
    bool open_ = false;
    bool checkPending_ = true;
    bool opening_ = false;
    int32_t indentation_ = 0;
};

// The same log as an HTML page on a black ground: the colour codes of x::ColorCode
// become font tags, and the text itself is escaped, so nothing logged can add markup.
// The page is never closed; an appended page simply goes on.
class HtmlLog : public Log {
public:
    explicit HtmlLog(const char16_t* name = nullptr) : Log(name) {}
    explicit HtmlLog(const std::u16string& name) : Log(name) {}

    void WriteSeparator() override;
    void WriteHeader() override;
    // Never indented; the text is read up to its terminating zero.
    void WriteIndented(const char16_t* text, int32_t length, int32_t indentation) override;
};

// Deletes the files with the oldest last-write times among those matching the mask
// (logs\*.html) until at most keep are left. Files that cannot be deleted stay.
void PruneFiles(const std::u16string& mask, uint32_t keep);

} // namespace x::file

#pragma once
#include <cstdint>
#include <string>

namespace x {

// The base of every hand-written scanner (value texts, XML, script): its own copy of a
// wide text, the current position in it, and errors that name the line and column:
// "syntax error (line=3, column=7): message". Scanning stops at a zero unit.
class LexerBase {
public:
    LexerBase();
    explicit LexerBase(const std::u16string& text);
    virtual ~LexerBase() = default;
    LexerBase(const LexerBase&) = delete;
    LexerBase& operator=(const LexerBase&) = delete;

    virtual void SetText(const std::u16string& text);
    virtual void Rewind();
    [[noreturn]] virtual void SyntaxError(const std::u16string& message);
    // Throws x::Exception: kind, " (", GetPositionText(), "): ", message.
    [[noreturn]] virtual void Error(const std::u16string& kind, const std::u16string& message);
    // A LF starts a new line, so does a CR LF pair (once); a lone CR does not. The unit
    // at the position counts too: standing on a LF reports the next line, column 0.
    virtual void GetLineColumn(int32_t& line, int32_t& column) const;
    virtual std::u16string GetPositionText() const;   // "line=L, column=C"

    const char16_t* GetPosition() const { return current_; }
    void SetPosition(const char16_t* position) { current_ = position; }
    bool AtEnd() const { return *current_ == 0; }

protected:
    const char16_t* current_;
    std::u16string text_;
    const char16_t* start_;
};

} // namespace x

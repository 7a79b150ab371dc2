#pragma once
#include <cstdint>
#include <exception>
#include <string>

namespace x {

// The root of every failure the system throws: a text and an integer code.
class Exception : public std::exception {
public:
    explicit Exception(std::u16string text, int32_t code = 0);

    const std::u16string& GetText() const { return text_; }
    int32_t GetCode() const { return code_; }
    const char* what() const noexcept override { return narrow_.c_str(); }

private:
    std::u16string text_;
    int32_t code_ = 0;
    std::string narrow_;   // UTF-8 copy for what()
};

} // namespace x

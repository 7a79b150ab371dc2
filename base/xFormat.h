#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace x {

// One argument of FormatString, with its kind kept, so that a conversion never reads
// a value as something it is not.
class FormatArg {
public:
    enum class Kind : uint8_t { None, Signed, Unsigned, Real, Wide, Narrow, Pointer };

    FormatArg() = default;
    template <class T>
        requires std::is_integral_v<T>
    FormatArg(T value)
        : kind_(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned), bytes_(sizeof(T))
    {
        if constexpr (std::is_signed_v<T>)
            signed_ = value;
        else
            unsigned_ = value;
    }
    template <class T>
        requires std::is_enum_v<T>
    FormatArg(T value) : FormatArg(static_cast<std::underlying_type_t<T>>(value)) {}
    FormatArg(double value) : kind_(Kind::Real), real_(value) {}
    FormatArg(const char16_t* text) : kind_(Kind::Wide), wide_(text) {}
    FormatArg(const std::u16string& text) : kind_(Kind::Wide), wide_(text.c_str()) {}
    FormatArg(const char* text) : kind_(Kind::Narrow), narrow_(text) {}
    FormatArg(const std::string& text) : kind_(Kind::Narrow), narrow_(text.c_str()) {}
    template <class T>
    FormatArg(T* pointer)
    {
        using Bare = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<Bare, char16_t>) {
            kind_ = Kind::Wide;
            wide_ = pointer;
        } else if constexpr (std::is_same_v<Bare, char>) {
            kind_ = Kind::Narrow;
            narrow_ = pointer;
        } else {
            kind_ = Kind::Pointer;
            unsigned_ = reinterpret_cast<uintptr_t>(pointer);
            bytes_ = sizeof(pointer);
        }
    }

    Kind GetKind() const { return kind_; }
    int GetBytes() const { return bytes_; }
    int64_t AsSigned() const;
    uint64_t AsUnsigned() const;   // at the argument's own width
    double AsReal() const;
    const char16_t* AsWide() const { return kind_ == Kind::Wide ? wide_ : nullptr; }
    const char* AsNarrow() const { return kind_ == Kind::Narrow ? narrow_ : nullptr; }

private:
    Kind kind_ = Kind::None;
    int bytes_ = 8;
    union {
        int64_t signed_ = 0;
        uint64_t unsigned_;
        double real_;
        const char16_t* wide_;
        const char* narrow_;
    };
};

// printf-style formatting into a wide string, with the meaning wide formats have on the
// system the data come from: %s and %c take wide text, %S and %C narrow text (converted
// through the ANSI code page), h and l force narrow or wide. Numbers always use the C
// conventions, whatever the locale. The result grows as needed. A missing argument
// reads as 0 or an empty text; %n writes nothing. Never pass data as the format.
std::u16string FormatStringArgs(const char16_t* format, const FormatArg* args, size_t count);

template <class... Args>
std::u16string FormatString(const char16_t* format, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    return FormatStringArgs(format, list, sizeof...(Args));
}

} // namespace x

/*
 * Turns text into xdotool key events, one shell command each, and waits on the caller's condition
 * after a key before going on. Type looks up the key and Shift state of each character and stops
 * at the first one that has no key or is not shown; PressUntil repeats a single key until its
 * condition holds. Both leave the reason in error_ when they return false, and a later success
 * does not clear it.
 */
#include "tests/support/KeyTyping.h"

#include <chrono>
#include <cstdlib>
#include <utility>

namespace test {

namespace {

struct Stroke {
    std::string key;   // xdotool's name of the key that makes the character
    bool shift = false;
};

// The key of a printable ASCII character on a US keyboard; an empty key for any other.
Stroke StrokeOf(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return {std::string(1, c), false};
    // The key is named by its lower-case letter and Shift is left to the caller: 'Q' gives {"q",
    // true}.
    if (c >= 'A' && c <= 'Z')
        return {std::string(1, static_cast<char>(c - 'A' + 'a')), true};
    static const struct {
        char c;
        const char* key;
        bool shift;
    } kKeys[] = {
        {' ', "space", false},      {'-', "minus", false},      {'_', "minus", true},
        {'=', "equal", false},      {'+', "equal", true},       {'[', "bracketleft", false},
        {'{', "bracketleft", true}, {']', "bracketright", false}, {'}', "bracketright", true},
        {';', "semicolon", false},  {':', "semicolon", true},   {'\'', "apostrophe", false},
        {'"', "apostrophe", true},  {',', "comma", false},      {'<', "comma", true},
        {'.', "period", false},     {'>', "period", true},      {'/', "slash", false},
        {'?', "slash", true},       {'\\', "backslash", false}, {'|', "backslash", true},
        {'`', "grave", false},      {'~', "grave", true},       {'!', "1", true},
        {'@', "2", true},           {'#', "3", true},           {'$', "4", true},
        {'%', "5", true},           {'^', "6", true},           {'&', "7", true},
        {'*', "8", true},           {'(', "9", true},           {')', "0", true},
    };
    for (const auto& k : kKeys)
        if (k.c == c)
            return {k.key, k.shift};
    // Newline, tab and the bytes of non-ASCII UTF-8 characters end here; Type takes the empty key
    // as a failure.
    return {};
}

} // namespace

KeyTyping::KeyTyping(std::string display, std::function<bool(const std::string&, size_t)> shows,
                     int millisecondsAKey)
    : display_(std::move(display)), shows_(std::move(shows)), millisecondsAKey_(millisecondsAKey)
{
}

bool KeyTyping::Type(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const Stroke stroke = StrokeOf(text[i]);
        if (stroke.key.empty()) {
            error_ = "no key types '" + std::string(1, text[i]) + "'";
            return false;
        }
        if (stroke.shift)
            Xdotool("keydown Shift_L");
        Xdotool("key " + stroke.key);
        // The count includes the character just sent: for "aB", the key at i = 1 waits for
        // shows_(text, 2).
        const bool shown = WaitFor([&] { return shows_(text, i + 1); }, millisecondsAKey_);
        // Released before the result is looked at, so a timeout does not leave Shift held down for
        // later keys.
        if (stroke.shift)
            Xdotool("keyup Shift_L");
        if (!shown) {
            error_ = "\"" + text.substr(0, i + 1) + "\" was not shown after its last key";
            return false;
        }
    }
    return true;
}

bool KeyTyping::PressUntil(const std::string& key, const std::function<bool()>& done, int retryMilliseconds)
{
    // Limits when a press may start, not when the call ends: with 1000 ms a key and a retry of
    // 400, presses start near 0, 400 and 800, and the last wait may run to about 1200. Without a
    // retry time, one wait takes the whole span.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millisecondsAKey_);
    const int wait = retryMilliseconds > 0 ? retryMilliseconds : millisecondsAKey_;
    while (std::chrono::steady_clock::now() < deadline) {
        Xdotool("key " + key);
        if (WaitFor(done, wait))
            return true;
    }
    error_ = "the key " + key + " had no effect";
    return false;
}

bool KeyTyping::WaitFor(const std::function<bool()>& done, int milliseconds) const
{
    return WaitUntil(done, std::chrono::milliseconds(milliseconds), std::chrono::milliseconds(30));
}

void KeyTyping::Xdotool(const std::string& arguments) const
{
    const std::string command = "DISPLAY=" + display_ + " xdotool " + arguments + " >/dev/null 2>&1";
    // The exit status is dropped, so a failed xdotool shows up only as a condition that never
    // comes true.
    [[maybe_unused]] const int rc = std::system(command.c_str());
}

} // namespace test

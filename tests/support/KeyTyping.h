#pragma once
#include "tests/support/WaitUntil.h"

#include <functional>
#include <string>

namespace test {

// Keys typed through xdotool into the focused window of an X display, as a person types
// them: one key after the other, Shift held down around a shifted character. A program
// that reads its keyboard once a frame takes the keys of one frame in its own order and
// Shift as it stands at the frame, so every key waits until the program shows the one
// before it, and Shift goes up only after its key was seen.
class KeyTyping {
public:
    // `shows(n)`: whether the program shows the first n characters of the text being typed.
    KeyTyping(std::string display, std::function<bool(const std::string& text, size_t n)> shows,
              int millisecondsAKey = int(std::chrono::milliseconds(kPatience).count()));

    // The text on a US keyboard; false (with the reason in Error) when a character has no
    // key or the program did not show it in time.
    bool Type(const std::string& text);
    // Presses and releases the key (an xdotool key name: "Return", "grave") until `done`
    // holds, once more after every `retryMilliseconds` (a key sent before the window is
    // active goes nowhere); false when it never does.
    bool PressUntil(const std::string& key, const std::function<bool()>& done, int retryMilliseconds = 0);

    const std::string& Error() const { return error_; }

private:
    bool WaitFor(const std::function<bool()>& done, int milliseconds) const;
    void Xdotool(const std::string& arguments) const;

    std::string display_;
    std::function<bool(const std::string&, size_t)> shows_;
    int millisecondsAKey_;
    std::string error_;
};

} // namespace test

#pragma once
// The pointer of an X display moved as a hand moves it, for a program whose cursor
// follows relative motion only (SDL's relative mouse mode): steps of at most 100 pixels,
// the cursor homed against its clip at the top left before it is taken somewhere, and its
// place kept here since the program's cursor is never read back.
#include <functional>
#include <string>
#include <utility>

namespace test {

// The pointer moved by relative steps of at most 100 pixels on the display ("": the
// current DISPLAY). SDL drops a step that repeats the one before with the same time stamp,
// and a loaded server may stamp several steps alike, so no step repeats the one before.
void MovePointer(const std::string& display, int dx, int dy);

// A display's cursor in the program's own points: the program scales the pointer's pixels
// by its sensitivity ("mouse:sens" 1 takes them as they come) and clips the cursor to its
// space once a frame.
class CursorDriver {
public:
    // `width` by `height` is the program's cursor space; `settle` waits for a frame of the
    // program after a motion (the clip is applied once a frame, so the way home must be
    // taken before the way out begins).
    CursorDriver(std::string display, int width, int height, int settleMilliseconds = 300);

    // Against the clip at the top left, whatever came before.
    void Home();
    // To the point from where the cursor is believed to be.
    void MoveTo(int x, int y);
    void MoveTo(std::pair<int, int> point) { MoveTo(point.first, point.second); }
    // From home to the point and a press of the left button there, a frame apart each.
    void ClickAt(std::pair<int, int> point);
    // A press of the button (1 left, 3 right) where the cursor is.
    void Click(int button = 1) const;
    // A wait that knows when the program has done its frames, in place of the fixed one.
    void SettleBy(std::function<void()> wait) { settleBy_ = std::move(wait); }
    std::pair<int, int> Where() const { return {x_, y_}; }

private:
    void Settle() const;
    std::string display_;
    int width_, height_, settle_;
    int x_ = 0, y_ = 0;
    std::function<void()> settleBy_;
};

} // namespace test

#pragma once

namespace pf {

// The X server going away under the program. Xlib's own answer is exit() from inside
// whatever call met the loss: the exit handlers then run the program's destructors while
// its other threads go on, and the window's destructor waits for events of the dead
// connection forever. Once a handler is set, a lost display calls it instead, once, on
// the thread that met the loss (any other thread that meets it waits there); it is to
// log, give back what must not outlive the run, and end the process without running
// destructors. Should it return, the process ends with kDisplayLostExitCode.
using DisplayLostFunc = void (*)();
void SetDisplayLostHandler(DisplayLostFunc func);
DisplayLostFunc GetDisplayLostHandler();

// The exit code of a run that lost its display.
inline constexpr int kDisplayLostExitCode = 1;

} // namespace pf

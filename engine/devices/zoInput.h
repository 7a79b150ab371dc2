#pragma once
#include "base/xSmartPtr.h"
#include "platform/input/pfInput.h"
#include "script/console/zoConsoleDevices.h"

#include <memory>

namespace pf {
struct WindowMessage;
}

namespace zo {

class Keyboard;
class Mouse;
class KeyBinder;

// The DirectInput object. Text editing takes its characters from the window's character
// messages while `textFromMessages` is set (and the program is not in "/debug").
class Input : public x::RefCount {
public:
    Input();

    pf::DirectInput8* GetInterface() const { return input_.get(); }
    bool IsTextFromMessages() const { return textFromMessages_; }
    void SetTextFromMessages(bool value) { textFromMessages_ = value; }

private:
    std::unique_ptr<pf::DirectInput8> input_;
    bool textFromMessages_ = false;
};

// Makes the input object, the mouse (64 buffered events, centred) and the keyboard (64
// buffered events), then the key binder with the mouse and the keyboard when asked.
void CreateInput(bool withBinder, bool textFromMessages);
// The keyboard's update, then the mouse's.
void UpdateInput();
// The scripts bound to the keyboard's keys, then to the mouse's.
void RunKeyBindings();
// The keyboard, the mouse, the binder and the input object, in this order.
void DestroyInput();

// The process's devices; null while they do not exist.
Input* GetInput();
Keyboard* GetKeyboard();
Mouse* GetMouse();
// Whether the mouse's button is down now; false without a mouse.
bool IsMouseButtonHeld(int32_t button);
KeyBinder* GetKeyBinder();

// Points the console's keyboard, mouse keys, mouse and binder at these devices, so that
// "game.cfg" bindings reach real keys.
void AddInputToConsole(ConsoleDevices& devices);

// Hands the window message's SDL event to the input hub; the program's window procedure
// calls it for every message, so that the devices see keys, the mouse and the focus.
void FeedInputMessage(const pf::WindowMessage& message);

constexpr uint32_t kInputBufferEvents = 64;

} // namespace zo

/*
 * Owns the process's input devices and passes window events, updates and key bindings to them.
 * CreateInput fills four shared handles, and DestroyInput empties them. Between frames the window
 * procedure feeds SDL events to the hub, UpdateInput brings the devices up to date and
 * RunKeyBindings runs the scripts bound to their keys. The updates and bindings test their
 * handles, so they do nothing before creation or after destruction.
 */
#include "engine/devices/zoInput.h"

#include "engine/frame/zoDXException.h"
#include "platform/input/pfSdlInput.h"
#include "platform/window/pfMainWindow.h"
#include "engine/devices/zoInputHost.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyBinder.h"
#include "engine/devices/zoKeyboard.h"

namespace zo {

namespace {

x::H<Input> input;
x::H<Keyboard> keyboard;
x::H<Mouse> mouse;
x::H<KeyBinder> binder;

} // namespace

Input::Input()
{
    InputLog(u"Creating DirectInput8...");
    const pf::InputResult result = pf::DirectInput8Create(input_);
    SetLastDXResult(result);
    // The pointer is tested as well as the result, so a constructed Input has an interface.
    if (pf::FAILED(result) || !input_)
        throw DXException(u"Input::Failed to create direct input", result);
    textFromMessages_ = true;
    InputLog(u"^2Ok\n");
}

// The binder comes last because it is given both devices. Without withBinder this call makes none,
// and GetKeyBinder stays null if there was none before.
void CreateInput(bool withBinder, bool textFromMessages)
{
    input = new Input;
    // Replaces the true that the constructor has set.
    input->SetTextFromMessages(textFromMessages);
    mouse = new Mouse;
    mouse->SetBufferSize(kInputBufferEvents);
    mouse->Centre();
    keyboard = new Keyboard;
    keyboard->SetBufferSize(kInputBufferEvents);
    if (withBinder) {
        binder = new KeyBinder;
        binder->AddDevice(*mouse);
        binder->AddDevice(*keyboard);
    }
}

void UpdateInput()
{
    if (keyboard)
        keyboard->Update();
    if (mouse)
        mouse->Update();
}

void RunKeyBindings()
{
    if (keyboard)
        keyboard->RunBindings();
    if (mouse)
        mouse->RunBindings();
}

void DestroyInput()
{
    keyboard = nullptr;
    mouse = nullptr;
    binder = nullptr;
    input = nullptr;
}

Input* GetInput() { return input.GetPtr(); }
Keyboard* GetKeyboard() { return keyboard.GetPtr(); }
Mouse* GetMouse() { return mouse.GetPtr(); }
bool IsMouseButtonHeld(int32_t button) { return mouse && mouse->GetKey(button).IsDown(false); }
KeyBinder* GetKeyBinder() { return binder.GetPtr(); }

void FeedInputMessage(const pf::WindowMessage& message)
{
    // A message that carries no SDL event is ignored.
    if (message.event)
        pf::FeedSdlEvent(pf::GetInputHub(), *message.event);
}

// Call it after CreateInput, since a device that does not exist is handed over as null. The one
// mouse object fills two entries, for its keys and for the mouse itself.
void AddInputToConsole(ConsoleDevices& devices)
{
    devices.keyboard = keyboard.GetPtr();
    devices.mouseKeys = mouse.GetPtr();
    devices.mouse = mouse.GetPtr();
    devices.binder = binder.GetPtr();
}

} // namespace zo

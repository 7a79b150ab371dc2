/*
 * Creates a DirectInput device, configures it and reads its immediate state. The setup calls pass
 * their results to CheckInputResult with the calling line, while ReadState only records its
 * results as the last DirectX result and answers false on failure. The input host supplies the
 * window for the cooperative level and decides whether a lost device may be acquired again.
 */
#include "engine/devices/zoInputDevice.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputHost.h"

namespace zo {

namespace {

// The located DirectX error names the input layer's own source.
void CheckInputResult(pf::InputResult result, int32_t line) { VerifyDX(result, "dxInput", line); }

} // namespace

InputDevice::InputDevice(pf::InputDeviceKind kind)
{
    Input* input = GetInput();
    if (!input || !input->GetInterface())
        return;
    CheckInputResult(input->GetInterface()->CreateDevice(kind, device_), __LINE__);
}

InputDevice::~InputDevice()
{
    if (device_)
        device_->Unacquire();
}

void InputDevice::SetDataFormat(pf::InputDataFormat format)
{
    if (device_)
        CheckInputResult(device_->SetDataFormat(format), __LINE__);
}

void InputDevice::SetCooperativeLevel()
{
    if (!device_)
        return;
    InputHost* host = GetInputHost();
    const Input* input = GetInput();
    uint32_t flags = pf::kDisclExclusive | pf::kDisclForeground | pf::kDisclNoWinKey;
    // Debug mode is tested first, so it wins even when text comes from messages: the device is
    // then exclusive and the no-Windows-key flag is left out.
    if (host && host->IsDebugMode())
        flags = pf::kDisclExclusive | pf::kDisclForeground;
    else if (input && input->IsTextFromMessages())
        flags = pf::kDisclNonExclusive | pf::kDisclForeground | pf::kDisclNoWinKey;
    CheckInputResult(device_->SetCooperativeLevel(host ? host->GetWindow() : nullptr, flags), __LINE__);
}

void InputDevice::SetBufferSize(uint32_t events)
{
    if (!device_)
        return;
    CheckInputResult(device_->SetBufferSize(events), __LINE__);
    // ReadBuffered returns at once while this is false, so no event is delivered before this call.
    buffered_ = true;
}

bool InputDevice::ReadState(uint32_t size, void* data)
{
    if (!device_)
        return false;
    pf::InputResult result = device_->GetDeviceState(size, data);
    SetLastDXResult(result);
    const InputHost* host = GetInputHost();
    // A foreground device cannot be acquired while its window is in the background, so an inactive
    // program leaves it for a later read.
    if (IsLostOrUnacquired(result) && (!host || host->IsActive())) {
        SetLastDXResult(device_->Acquire());
        result = device_->GetDeviceState(size, data);
        SetLastDXResult(result);
    }
    return result == pf::DI_OK;
}

} // namespace zo

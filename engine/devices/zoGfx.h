#pragma once
#include "base/xSmartPtr.h"
#include "engine/devices/zoCOMInterface.h"
#include "engine/devices/zoDeviceInfo.h"
#include "engine/scene/text/zoText.h"
#include "platform/gfx/pfGfx.h"
#include "platform/window/pfDialog.h"

#include <vector>

namespace zo {

// The Direct3D object: the adapters with their device types and full-screen modes, the
// current adapter, and the format questions of the device.
class Gfx : public COMInterface<pf::IDirect3D9> {
public:
    // Opens the graphics layer chosen by VK_GRAPHICS.
    Gfx();
    // Takes over the reference of an object made elsewhere (tests, scripted adapters).
    explicit Gfx(pf::IDirect3D9* object);
    ~Gfx() override;

    void Enumerate();
    AdapterInfo* GetCurrentAdapter() const;
    AdapterInfo* GetAdapter(int32_t index) const;
    void SetCurrentAdapter(int32_t index);
    int32_t GetCurrentAdapterIndex() const { return currentAdapter_; }
    const std::vector<x::H<AdapterInfo>>& GetAdapters() const { return adapters_; }

    bool CheckDepthFormat(uint32_t adapter, pf::D3DDEVTYPE type, pf::D3DFORMAT adapterFormat,
                          pf::D3DFORMAT depthFormat);
    bool CheckFormat(pf::D3DRESOURCETYPE resourceType, pf::D3DFORMAT format, uint32_t usage);

    // The video options dialog, modal over the main window; Exit asks the program to quit.
    void ShowVideoOptionsDialog();
    // The current language's "strings.xml" when a language list exists and the file reads;
    // else no table, and the English texts stand.
    void LoadDialogTexts();
    void SetDialogTexts(pf::Dialog& dialog);
    // Null while there is no table.
    Text* GetDialogTexts() const { return dialogTexts_.GetPtr(); }
    // The key "VideoOptionsDialog." + word through the table; the word itself without one.
    std::u16string DialogText(const std::u16string& word, const std::u16string& english) const;

private:
    void Open(pf::IDirect3D9* object);

    std::vector<x::H<AdapterInfo>> adapters_;
    int32_t currentAdapter_ = 0;
    x::H<Text> dialogTexts_;
};

// The process's Direct3D object; null before the program makes it and after shut-down.
Gfx* GetGfx();
// Holds it (releasing the one before); null releases it.
void SetGfx(Gfx* gfx);

} // namespace zo

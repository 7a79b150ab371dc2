#pragma once
#include "platform/window/pfDialog.h"

#include <cstdint>
#include <string>

namespace zo {

class Gfx;
class LangInfo;

// Identifiers of the video options dialog's controls.
enum VideoOptionsControl : int32_t {
    kVideoOk = 1, kVideoCancel = 2, kVideoExit = 1030,
    kVideoLanguageLabel = 2000, kVideoRenderingDeviceLabel = 2001, kVideoRenderingModeLabel = 2002,
    kVideoAdapterLabel = 2003, kVideoDeviceLabel = 2004, kVideoColorDepthLabel = 2005,
    kVideoResolutionLabel = 2006, kVideoRefreshRateLabel = 2007,
    kVideoLanguageList = 1027, kVideoAdapterList = 1002, kVideoDeviceList = 1000, kVideoColorDepthList = 1003,
    kVideoResolutionList = 1031, kVideoRefreshRateList = 1029,
};

// The dialog's controls with their English texts and places.
pf::Dialog MakeVideoOptionsDialog();

// The working of the dialog over the adapters, device types and modes of the Direct3D
// object and the language list: the selection cascade adapter, device type, colour depth,
// resolution, refresh rate; OK takes the choices (without a change it is Cancel), Exit
// ends with 1030.
class VideoOptionsProcedure : public pf::DialogProcedure {
public:
    VideoOptionsProcedure(Gfx& gfx, LangInfo* languages, std::u16string title);

    void OnInit(pf::Dialog& dialog) override;
    void OnCommand(pf::Dialog& dialog, int32_t id, int32_t notification) override;

private:
    void FillDeviceTypes(pf::Dialog& dialog);
    void FillColourDepths(pf::Dialog& dialog);
    void FillResolutions(pf::Dialog& dialog);
    void FillRefreshRates(pf::Dialog& dialog);
    void Accept(pf::Dialog& dialog);

    Gfx& gfx_;
    LangInfo* languages_;
    std::u16string title_;
    int32_t initialAdapter_ = 0, initialDevice_ = 0, initialMode_ = 0, initialRate_ = 0, initialLanguage_ = 0;
    int32_t adapter_ = 0, device_ = 0, mode_ = 0, rate_ = 0, colourBits_ = 0, language_ = 0;
};

} // namespace zo

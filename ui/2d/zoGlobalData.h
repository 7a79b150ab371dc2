#pragma once
#include "base/xContext.h"
#include "base/xSmartPtr.h"
#include "engine/devices/zoTexture.h"
#include "ui/2d/zoFont.h"
#include "ui/2d/zoImage.h"

namespace zo {

// The engine's global drawing data: the console font (the font of every debug text),
// the console's background and the mouse cursor's image, all at full quality. Each file
// may be missing: the font then has no charset, the others stay null. It lives on the
// 2D layer, the lowest that knows fonts and images.
class GlobalData : public x::RefCount, public x::Context {
public:
    GlobalData();

    x::H<Font> consoleFont;
    x::H<Texture> consoleBackground;
    x::H<Image> cursorImage;
};

// Made on first use. Its textures live on the device: the program releases it before
// the device goes.
extern x::ContextPtr<GlobalData> g_GlobalData;

} // namespace zo

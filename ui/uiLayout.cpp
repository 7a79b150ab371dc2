#include "ui/uiLayout.h"

#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xObjectXml.h"
#include "base/xPath.h"
#include "ui/uiWindow.h"

namespace ui {

x::H<Window> LoadLayout(const std::u16string& fileName)
{
    if (!x::file::CheckDataName(fileName))
        return nullptr;
    x::H<x::ManipulatedObject> object;
    try {
        object = x::LoadObject(fileName);
    } catch (const x::Exception& e) {
        x::LogOutput(u"^1" + fileName + u" : " + e.GetText() + u"\n");
        return nullptr;
    }
    x::H<Window> window(x::DynamicCast<Window>(object));
    if (object && !window)
        x::LogOutput(u"^1" + fileName + u" : '" + object->GetClass()->GetName() + u"' is not a window\n");
    return window;
}

} // namespace ui

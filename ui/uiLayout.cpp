/*
 * Loads a window tree from a data file and turns a rejected name, a read error or an unsuitable
 * root into null with a reason in words.
 */
#include "ui/uiLayout.h"

#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xObjectXml.h"
#include "base/xPath.h"
#include "ui/uiWindow.h"

namespace ui {

x::H<Window> LoadLayout(const std::u16string& fileName)
{
    std::u16string failure;
    return LoadLayout(fileName, failure);
}

x::H<Window> LoadLayout(const std::u16string& fileName, std::u16string& failure)
{
    failure.clear();
    if (!x::file::CheckDataName(fileName)) {
        failure = u"the name leaves the data folders";
        return nullptr;
    }
    x::H<x::ManipulatedObject> object;
    try {
        object = x::LoadObject(fileName);
    } catch (const x::Exception& e) {
        // Only the base library's exceptions become a reason; others pass on to the caller.
        failure = e.GetText();
        x::LogOutput(u"^1" + fileName + u" : " + failure + u"\n");
        return nullptr;
    }
    // The cast result is kept apart from the object, so that the class name of a wrong root can
    // still be reported.
    x::H<Window> window(x::DynamicCast<Window>(object));
    if (object && !window) {
        failure = u"'" + object->GetClass()->GetName() + u"' is not a window";
        x::LogOutput(u"^1" + fileName + u" : " + failure + u"\n");
    } else if (!object) {
        failure = u"no window class at its root";
    }
    return window;
}

} // namespace ui

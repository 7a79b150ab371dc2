#include "ui/2d/zoGlobalData.h"

#include "base/xException.h"
#include "base/xScopeExit.h"
#include "engine/frame/zoProgram.h"

namespace zo {

x::ContextPtr<GlobalData> g_GlobalData;

namespace {

constexpr float kCursorSize = 16;

// A file that is there but does not read is logged and left out: the console and the
// cursor are no reason to stop the program.
template <class Load>
bool LoadLogged(Load load)
{
    try {
        load();
        return true;
    } catch (const x::Exception& e) {
        if (Program* program = GetProgram())
            program->Log(u"^1" + e.GetText() + u"\n", false);
        return false;
    }
}

} // namespace

GlobalData::GlobalData() : consoleFont(new Font)
{
    Texture::DisableQualitySettings();
    x::ScopeExit enable([] { Texture::EnableQualitySettings(); });
    // The glyphs read before an error stay usable.
    LoadLogged([this] { consoleFont->Load(u"engine\\console\\console.xml"); });
    if (!LoadLogged([this] { LoadTexture(consoleBackground, u"engine\\console\\console.jpg", false, false); }))
        consoleBackground = nullptr;
    x::H<Texture> cursor;
    if (LoadLogged([&cursor] { LoadTexture(cursor, u"textures\\imgCursorMouse.*", false, false); }) && cursor)
        cursorImage = new Image({0, 0, kCursorSize, kCursorSize}, cursor.GetPtr());
}

} // namespace zo

#include "game/app/program/global_data.h"

#include "base/xException.h"
#include "base/xFile.h"
#include "base/xLogOutput.h"
#include "base/xObjectXml.h"
#include "base/xScopeExit.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoProgram.h"

namespace g {

x::H<GlobalData> g_GlobalData;

namespace {

constexpr float kCursorSize = 16;

} // namespace

GlobalData::GlobalData(zo::Program& program) : path_(program.GetAppDataFolder() + u"config.xml") {}

void GlobalData::Load()
{
    LoadRecord();
    LoadCursor();
}

void GlobalData::LoadRecord()
{
    config = nullptr;
    unreadable_ = x::file::WhyUnreadable(path_);
    if (!unreadable_.empty()) {
        // No copy of it can be kept either: the player's own file stays as it is.
        x::LogOutput(u"^1Failed to load " + path_ + u": " + unreadable_ +
                     u", the defaults are used and the file is not written\n");
        config = new ConfigData;
        return;
    }
    if (!x::file::ExistsOnDisk(path_)) {
        config = new ConfigData;
        return;
    }
    std::u16string failure;
    try {
        config = x::LoadObject<ConfigData>(path_);
        if (!config)
            failure = u"it holds no ConfigData";
    } catch (const x::Exception& e) {
        failure = e.GetText();
    }
    if (failure.empty())
        return;
    // The player's file is kept before the defaults are written over it at the unload;
    // stopping here would fail every later start the same way.
    std::u16string kept = u", the defaults are used";
    try {
        x::file::Copy(path_, path_ + u".bak", true);
        kept = u", kept as " + path_ + u".bak" + kept;
    } catch (const x::Exception& e) {
        kept += u" (" + e.GetText() + u")";
    }
    x::LogOutput(u"^1Failed to load " + path_ + u": " + failure + kept + u"\n");
    config = new ConfigData;
}

void GlobalData::LoadCursor()
{
    cursorImage = nullptr;
    zo::Texture::DisableQualitySettings();
    x::ScopeExit enable([] { zo::Texture::EnableQualitySettings(); });
    x::H<zo::Texture> texture;
    try {
        zo::LoadTexture(texture, config->cursorFile, false, false);
        if (!texture)
            throw x::LightException(u"Error loading " + config->cursorFile);
    } catch (const x::Exception& e) {
        // The name comes from the player's file: a cursor that does not load is no reason
        // to stop the game.
        x::LogOutput(u"^1" + e.GetText() + u"\n");
        return;
    }
    cursorImage = new zo::Image({0, 0, kCursorSize, kCursorSize}, texture.GetPtr());
}

void GlobalData::Save()
{
    if (!config)
        return;
    if (!unreadable_.empty()) {
        x::LogOutput(u"^1" + path_ + u" is not saved: it could not be read (" + unreadable_ + u")\n");
        return;
    }
    try {
        config->SaveXml(path_);
    } catch (const x::Exception& e) {
        x::LogOutput(u"^1Failed to save " + path_ + u": " + e.GetText() + u"\n");
    }
}

} // namespace g

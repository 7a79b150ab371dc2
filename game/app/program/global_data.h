#pragma once
#include "base/xSmartPtr.h"
#include "game/app/program/config_data.h"
#include "ui/2d/zoImage.h"

#include <string>

namespace zo {
class Program;
}

namespace g {

// The owner of the player's settings record and of the game's cursor image. The record
// is read from "config.xml" of the per-user folder when the game data are loaded and
// written back, changed or not, whenever they are unloaded.
class GlobalData : public x::RefCount {
public:
    // Fixes the file's path in the program's per-user folder; reads nothing.
    explicit GlobalData(zo::Program& program);

    // Reads the record, or takes the defaults, and loads the cursor image at full
    // quality. A file that does not load, or holds another class, is logged and kept as
    // "config.xml.bak": the defaults take its place and the start goes on. One that is
    // there but cannot be read (a folder, a loop of links) is logged and never written.
    void Load();
    // Writes the record through a temporary file renamed into place, so a failed write
    // leaves the old file whole; the failure is logged. Without a record nothing is written.
    void Save();

    const std::u16string& GetPath() const { return path_; }

    x::H<ConfigData> config;       // empty until Load
    x::H<zo::Image> cursorImage;   // empty until Load, and when the cursor's texture is missing

private:
    void LoadRecord();
    void LoadCursor();

    std::u16string path_;
    std::u16string unreadable_;   // why the file there could not be read; empty when it could
};

// The game's one instance, made by the engine start and released by its shut-down.
extern x::H<GlobalData> g_GlobalData;

} // namespace g

/*
 * Detects the key pair that asks for a log pack and writes the pack's dump file. The two halves
 * share no state: Check only reports the press, while WriteGameDump is handed the folder and the
 * function that writes the content.
 */
#include "game/app/log_pack.h"

#include "base/xException.h"
#include "base/xFile.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoKeyboard.h"
#include "game/table/snooker_replay.h"
#include "platform/input/pfKeyCodes.h"

namespace g {

namespace {


bool Held(zo::Keyboard& keyboard, int32_t code)
{
    return code < keyboard.GetKeyCount() && keyboard.GetKey(code).IsDown(false);
}

} // namespace

bool LogPackKeys::Check()
{
    zo::Keyboard* keyboard = zo::GetKeyboard();
    const bool held = keyboard && Held(*keyboard, pf::kKeyLeftCtrl) && Held(*keyboard, pf::kKeyR);
    if (held == held_)
        return false;
    held_ = held;
    return held;
}

// The folder name is appended directly, so documentsFolder must already end with a separator.
std::u16string WriteGameDump(const std::u16string& documentsFolder, const std::function<void(x::file::Log&)>& dump)
{
    try {
        // The same stamp as the replays' names: two packs within one second share a folder.
        const std::u16string folder = documentsFolder + u"Log pack " + ReplayName();
        x::file::CreateDir(folder, true);
        x::H<x::file::Log> log = new x::file::Log(folder + u"\\game.dmp");
        log->WriteLine(kBeginDump);
        dump(*log);
        log->WriteLine(kEndDump);
        log->Close();
        return folder;
    } catch (...) {
        // An exception from the dump function ends here too; the file then lacks its closing line.
        return {};
    }
}

} // namespace g

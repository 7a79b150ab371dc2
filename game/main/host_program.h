#pragma once
#include "base/xSmartPtr.h"
#include "engine/console/zoConsol.h"
#include "game/main/console_canvas.h"
#include "game/main/log_pack.h"
#include "engine/devices/zoGameState.h"
#include "engine/frame/zoProgram.h"
#include "script/console/zoEnvironment.h"
#include "script/console/zoLangInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace g {

// The client's program until the game's own arrives: the engine's start-up and shut-down
// in the game's order, as far as their objects exist (run log output, contexts, device
// resources, random numbers, packs, languages, the game's console environment with
// "game.cfg" and "autoexec.cfg", the command line's script lines, the system
// requirements), then straight into offline practice at the table.
class HostProgram : public zo::Program {
public:
    HostProgram();
    ~HostProgram() override;

    int32_t Run() override;
    int32_t WindowProc(const pf::WindowMessage& message) override;
    void Frame() override;
    void Init() override;
    void Shutdown() override;
    uint32_t GetBackgroundFps() override { return 5; }
    void Switch(const std::u16string& word) override;
    void Option(const std::u16string& name, const std::u16string& value) override;

    std::u16string cfgFileName = u"game.cfg";
    std::u16string lastCmdFileName = u"last_cmd.lst";
    std::vector<std::u16string> scriptLines;
    bool showVideoOptions = false;
    bool saveConsoleState = true;
    bool upToDate = false;

private:
    void StartEngine();
    void StartSound();
    void ShutdownEngine();
    void RunScriptLine(const std::u16string& line);
    void EnterPractice();

    x::H<zo::Environment> environment_;
    // Draws each frame: a plain state until the device stands, then the practice table.
    std::unique_ptr<zo::GameState> state_;
    LogPackKeys logPackKeys_;
    x::H<zo::LangInfo> languages_;
    x::H<zo::Consol> console_;
    ConsoleCanvas consoleCanvas_;
    ProgressCanvas progressCanvas_;
};

// Every text of the base library's output, as a line of the run log while a program runs.
void OutputToProgramLog(const std::u16string& text);

} // namespace g

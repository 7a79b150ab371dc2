#pragma once
#include "base/xSmartPtr.h"
#include "engine/console/zoConsol.h"
#include "game/app/program/console_canvas.h"
#include "engine/devices/zoGameState.h"
#include "engine/frame/zoProgram.h"
#include "script/console/zoLangInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace g {

class Environment;
class Game;

// The client's program: which process-wide services exist, the order in which they are
// made and let go, the game's command-line words, what each frame does, and which
// failures stop the start-up. Until the game's own states arrive, the game data are the
// offline practice at the table.
class GameProgram : public zo::Program {
public:
    GameProgram();
    ~GameProgram() override;

    int32_t Run() override;
    int32_t WindowProc(const pf::WindowMessage& message) override;
    void Frame() override;
    void Init() override;
    void Shutdown() override;
    uint32_t GetBackgroundFps() override { return 5; }
    void Switch(const std::u16string& word) override;
    void Option(const std::u16string& name, const std::u16string& value) override;

    // Both file names are inside the per-user folder.
    std::u16string cfgFileName = u"game.cfg";
    std::u16string lastCmdFileName = u"last_cmd.lst";
    std::vector<std::u16string> scriptLines;   // in command-line order
    bool showVideoOptions = false;
    bool saveConsoleState = true;   // only ever goes from true to false
    bool upToDate = false;

    // The memory the requirements see in place of the machine's; for the tests.
    std::optional<uint64_t> installedMemoryBytes;
    // Told each step of the start-up and the shut-down once it is done, by name (a log
    // line by its text): the tests watch the services come and go in their order.
    std::function<void(const std::u16string& step)> onStep;

private:
    bool StartEngine();   // false when the start-up ended at the video options
    void StartPacks();
    void StartSound();
    void CreateDevice();
    void LoadGameData();
    void UnloadGameData();
    void DestroyDevice();
    void ShutdownEngine();
    void RunScriptLine(const std::u16string& line);
    void CheckRequirements();
    void Done(const std::u16string& step)
    {
        if (onStep)
            onStep(step);
    }
    void LogStep(const std::u16string& line);   // with the time and a line break

    x::H<Environment> environment_;
    // Draws each frame until the game data stand; then the controller runs the frame.
    std::unique_ptr<zo::GameState> state_;
    std::unique_ptr<Game> game_;
    x::H<zo::LangInfo> languages_;
    x::H<zo::Consol> console_;
    ConsoleCanvas consoleCanvas_;
    ProgressCanvas progressCanvas_;
};

// Every text of the base library's output, as a line of the run log while a program runs.
void OutputToProgramLog(const std::u16string& text);

} // namespace g

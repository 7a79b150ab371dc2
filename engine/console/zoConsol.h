#pragma once
#include "base/xSmartPtr.h"
#include "engine/console/zoConsoleCanvas.h"
#include "engine/devices/zoEdit.h"
#include "engine/devices/zoStateServices.h"
#include "script/console/zoConsolePrint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zo {

// The drop-down console: the lines printed while it is open, an edit line whose text runs
// in the console environment's module, a command history kept between runs, and name
// completion on Tab. The grave key opens it only with "/debuginfo".
class Consol : public x::RefCount, public ConsoleOutput, public StateConsole {
public:
    static constexpr int32_t kSavedHistory = 100;

    Consol();

    // The log first, then one output line for every non-empty line of the text.
    void Print(const std::u16string& text) override;
    bool IsShown() const override { return open; }
    void Clear() { lines_.clear(); }

    // The last count entries (-1: all) as UTF-16 text; nothing when there is nothing to write.
    void SaveHistory(const std::u16string& path, int32_t count);
    bool LoadHistory(const std::u16string& path);

    virtual void Update();
    void Draw() override;

    void SetCanvas(ConsoleCanvas* canvas) { canvas_ = canvas; }

    const std::vector<std::u16string>& GetLines() const { return lines_; }
    const std::vector<std::u16string>& GetHistory() const { return history_; }
    int32_t GetTopLine() const { return topLine_; }
    int32_t GetVisibleCount() const { return visibleCount_; }
    float GetBackgroundOffset() const { return backgroundOffset_; }
    Edit& GetEdit() { return edit_; }

    bool open = false;

private:
    void Enter();
    void Complete();
    void ShowEntry();

    Edit edit_;
    std::vector<std::u16string> lines_;
    int32_t topLine_ = 0;
    int32_t visibleCount_ = 10;
    std::vector<std::u16string> history_;
    int32_t historyPos_ = 0;
    float backgroundOffset_ = 0;
    ConsoleCanvas* canvas_ = nullptr;
};

// The process's console; setting it also makes it the environment's console output.
Consol* GetConsol();
void SetConsol(Consol* console);

} // namespace zo

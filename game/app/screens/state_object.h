#pragma once
#include "base/xColor.h"
#include "base/xLog.h"
#include "base/xSmartPtr.h"
#include "engine/devices/zoGameState.h"
#include "ui/uiEvent.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiWindow.h"

#include <cstdint>
#include <string>

namespace g {

class Game;

// The program states by their slot in the controller's table.
enum StateId : int32_t {
    kStateNull = 0,
    kStateLogin = 1,
    kStateLobby = 2,
    kStateClub = 3,
    kStateGame = 4,
    kStateStart = 5,
    kStateExit = 6,
};
constexpr int32_t kStateCount = 7;

// What a state hands over with a request for another state: a login name and its
// password, or a club name and its type.
struct StateRequest {
    std::u16string text;
    std::u16string text2;
    int32_t number = 0;
};

// The base of every screen of the client: its menu window from a layout, the waiting mode
// that locks the screen while a request is pending, the status line, a one-line hint,
// the standard commands and shortcuts, the cursor. Handlers answer -1 when they changed
// the screen (the frame's other events are dropped), 0 when they did not handle the event.
class StateObject : public zo::GameState {
public:
    static constexpr int32_t kStatusLabelId = 6;
    static constexpr float kHintSeconds = 10;

    StateObject(Game* game, int32_t id);
    ~StateObject() override;

    // The frame's hooks: prepare, scene, HUD and after-present stay empty here.
    void OnUpdate() override;
    void OnRenderMenu() override;
    virtual void Dump(x::file::Log& log);
    virtual bool CanShowHint() { return false; }
    virtual int32_t OnUIEvent(const ui::Event& event);
    virtual int32_t OnCommand(int32_t id);
    virtual int32_t OnCommand0() { return 0; }
    virtual int32_t OnCommand1() { return 0; }
    virtual int32_t OnCommand2() { return 0; }
    virtual int32_t OnCommand3();
    virtual int32_t OnCommand4();
    virtual int32_t OnCommand5();
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnRefresh() {}
    virtual void OnReady() {}
    virtual void OnBeginWait() {}
    virtual void OnEndWait() {}
    virtual void OnStatusText(const std::u16string&) {}
    virtual void OnCancelWait() {}

    void SetMenu(const x::H<ui::Window>& menu);
    void SetDrawCursor(bool on) { drawCursor_ = on; }
    void BeginWait();
    void EndWait();
    void SetStatusText(const std::u16string& text);
    void ShowMessageBox(const std::u16string& text, int32_t type, int32_t context);
    void ConfirmExit();
    void GoTo(int32_t id, const StateRequest* request = nullptr);
    void Activate();
    void Leave();
    void Refresh();
    void Ready();
    void SetupHint(const x::Color4_<float>& background, float bottomEdge, float width, bool rightAligned);
    void ShowHint(const std::u16string& text);

    Game& GetGame() const { return *game_; }
    bool HasGame() const { return game_ != nullptr; }
    ui::Window* GetMenu() const { return menu_.GetPtr(); }
    ui::GfxLabel* GetHint() const { return hint_.GetPtr(); }
    int32_t GetId() const { return id_; }
    bool IsWaiting() const { return waiting_; }
    bool DrawsCursor() const { return drawCursor_; }

protected:
    // The status label and the state's own hook with the looked-up text.
    void ShowStatusKey(const char16_t* key);
    // A layout of the data as this state's menu; "Invalid menu pointer." when it holds no window.
    void LoadMenu(const std::u16string& fileName);

private:
    bool drawCursor_ = true;
    Game* game_;
    x::H<ui::Window> menu_;
    int32_t id_;
    bool waiting_ = false;
    x::H<ui::GfxLabel> hint_;
    float hintBottom_ = 0;
    float hintWidth_ = 0;
    float hintTimer_ = 0;
    bool hintRight_ = false;
};

// The text of a key of the run's text table; the key itself while no table exists.
std::u16string Lookup(const std::u16string& key);

} // namespace g

#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct SDL_Window;

namespace pf {

// What the program needs of a modal dialog: labels, buttons and drop-down lists by their
// identifiers, filled and read by a dialog procedure as Win32's dialog messages do, with a
// selection notice (CBN_SELCHANGE) after every change of a list's selection.
enum class DialogControlKind { Label, Button, DropDown };

constexpr int32_t IDOK = 1, IDCANCEL = 2;
// The answer of a dialog that the window system ended because the program is asked to
// end (a signal, the session closing): its caller ends the program.
constexpr int32_t kDialogQuit = -1;
constexpr int32_t BN_CLICKED = 0, CBN_SELCHANGE = 1;

struct DialogEntry {
    std::u16string text;
    int64_t data = 0;
};

struct DialogControl {
    int32_t id = 0;
    DialogControlKind kind = DialogControlKind::Label;
    std::u16string text;
    int32_t x = 0, y = 0, width = 0, height = 0;   // pixels in the dialog
    bool enabled = true;
    std::vector<DialogEntry> entries;
    int32_t selection = -1;
};

class Dialog;

// The dialog procedure: initialisation, then a button pressed (BN_CLICKED) or a list's
// selection changed (CBN_SELCHANGE).
class DialogProcedure {
public:
    virtual ~DialogProcedure() = default;
    virtual void OnInit(Dialog& dialog) = 0;
    virtual void OnCommand(Dialog& dialog, int32_t id, int32_t notification) = 0;
};

// One dialog's controls and its working state. A selection set by the procedure posts
// its notice; the posted notices reach the procedure in order once it returns.
class Dialog {
public:
    Dialog(std::u16string caption, int32_t width, int32_t height, std::vector<DialogControl> controls);

    const std::u16string& GetCaption() const { return caption_; }
    void SetCaption(const std::u16string& caption) { caption_ = caption; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    const std::vector<DialogControl>& GetControls() const { return controls_; }
    const DialogControl* Find(int32_t id) const;

    // What a procedure calls; an identifier that names no such control does nothing.
    void SetText(int32_t id, const std::u16string& text);
    std::u16string GetText(int32_t id) const;
    void Enable(int32_t id, bool enabled);
    bool IsEnabled(int32_t id) const;
    void ResetContent(int32_t id);
    int32_t AddEntry(int32_t id, const std::u16string& text, int64_t data);   // its index, or -1
    int32_t GetCount(int32_t id) const;
    int64_t GetData(int32_t id, int32_t index) const;   // 0 outside the list
    int32_t GetSelection(int32_t id) const;             // -1 without one
    void Select(int32_t id, int32_t index);             // posts CBN_SELCHANGE
    void End(int32_t result);
    bool HasEnded() const { return ended_; }
    int32_t GetResult() const { return result_; }

    // What a person does: the procedure hears of it at once. False when the control is
    // missing, disabled or has no such entry.
    bool Choose(int32_t id, int32_t index);
    bool Press(int32_t id);

    // Initialises through the procedure and delivers what it posted.
    void Start(DialogProcedure& procedure);

private:
    DialogControl* FindControl(int32_t id);
    void Deliver();

    std::u16string caption_;
    int32_t width_, height_;
    std::vector<DialogControl> controls_;
    DialogProcedure* procedure_ = nullptr;
    std::deque<std::pair<int32_t, int32_t>> posted_;
    bool delivering_ = false;
    bool ended_ = false;
    int32_t result_ = IDCANCEL;
};

// Shows a dialog modally and answers how it ended (the value given to End).
class DialogFrontEnd {
public:
    virtual ~DialogFrontEnd() = default;
    virtual int32_t Run(Dialog& dialog, DialogProcedure& procedure, SDL_Window* owner) = 0;
};

// One step of a script: choose the entry with this text in the list, or press the button.
struct DialogStep {
    int32_t id = 0;
    bool choose = false;
    std::u16string entry;
};

// Works the dialog from a list of steps, in order, for tests and headless runs; each step
// and the end are written to standard error when `report`. A step that finds nothing to
// do, or a list that ends before the dialog, ends it as Cancel.
class ScriptedDialogs : public DialogFrontEnd {
public:
    explicit ScriptedDialogs(std::vector<DialogStep> steps, bool report = false);
    int32_t Run(Dialog& dialog, DialogProcedure& procedure, SDL_Window* owner) override;

private:
    std::vector<DialogStep> steps_;
    size_t next_ = 0;
    bool report_;
};

// "1031=1024 x 768, ok": steps split at commas; "ok" and "cancel" press those buttons, a
// number presses the button with that identifier, "id=text" chooses an entry. False on
// a step that is none of these.
bool ParseDialogSteps(std::string_view text, std::vector<DialogStep>& steps);

// A modal SDL window over the owner drawing its text with FreeType (DejaVu Sans), worked
// with the mouse and with Tab, the arrows, Enter and Esc. Where no window can be shown
// (SDL's headless drivers) the dialog ends as Cancel.
std::unique_ptr<DialogFrontEnd> MakeSdlDialogs();

// The same window for a caller that must know whether anyone saw it: false, with the
// reason and the dialog not started, where no window can be shown. SDL's video must
// be started.
bool RunSdlDialog(Dialog& dialog, DialogProcedure& procedure, SDL_Window* owner, int32_t& result, std::string& error);

// How far each unit of a line moves the pen in the dialogs' font, in pixels; false when
// the font cannot be loaded (the dialogs then show no text).
bool MeasureDialogText(const std::u16string& text, std::vector<int32_t>& advances);

// The variable that turns a program's dialogs into a script: its value is the list of
// steps, or "window" for the real dialog.
constexpr const char* kDialogAnswersVariable = "VK_DIALOG_ANSWERS";

// From the variable; when it is not set, a run whose message boxes are scripted gets an
// empty script (every dialog is cancelled), any other run the real dialog. Null with
// `error` set when the variable holds no valid list.
std::unique_ptr<DialogFrontEnd> MakeDialogsFromEnvironment(std::string& error);

// The process's dialogs; null shows none (each ends as Cancel).
DialogFrontEnd* GetDialogs();
void SetDialogs(DialogFrontEnd* dialogs);

} // namespace pf

/*
 * Keeps a modal dialog's controls as plain data and carries notices between it and its procedure,
 * with no drawing here. Changes of selection and button presses are queued, and one delivery loop
 * hands them to the procedure in order until the queue is empty or the dialog has ended. A
 * scripted front end drives the same entry points a person's input would, taking its steps from a
 * parsed list. An environment variable decides between that script and the real window. Start has
 * to come before Choose or Press, since without a procedure nothing is delivered.
 */
#include "platform/window/pfDialog.h"

#include "platform/os/pfAsciiCase.h"
#include "platform/os/pfMessageBox.h"
#include "platform/os/pfUtf8.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pf {

namespace {

// Returned by reference so that the getter and the setter share one slot. The pointer is borrowed:
// whoever sets it keeps the object alive and clears the slot before destroying it.
DialogFrontEnd*& Current()
{
    static DialogFrontEnd* dialogs = nullptr;
    return dialogs;
}

// A procedure that posts from inside its notices could keep a dialog busy for ever.
constexpr size_t kMaxNoticesPerDelivery = 4096;

} // namespace

DialogFrontEnd* GetDialogs() { return Current(); }
void SetDialogs(DialogFrontEnd* dialogs) { Current() = dialogs; }

Dialog::Dialog(std::u16string caption, int32_t width, int32_t height, std::vector<DialogControl> controls)
    : caption_(std::move(caption)), width_(width), height_(height), controls_(std::move(controls))
{
}

const DialogControl* Dialog::Find(int32_t id) const
{
    for (const DialogControl& control : controls_)
        if (control.id == id)
            return &control;
    return nullptr;
}

// The cast is sound because this overload is reached only on a non-const Dialog, whose controls
// are not const either.
DialogControl* Dialog::FindControl(int32_t id) { return const_cast<DialogControl*>(Find(id)); }

void Dialog::SetText(int32_t id, const std::u16string& text)
{
    if (DialogControl* control = FindControl(id))
        control->text = text;
}

std::u16string Dialog::GetText(int32_t id) const
{
    const DialogControl* control = Find(id);
    return control ? control->text : std::u16string();
}

void Dialog::Enable(int32_t id, bool enabled)
{
    if (DialogControl* control = FindControl(id))
        control->enabled = enabled;
}

bool Dialog::IsEnabled(int32_t id) const
{
    const DialogControl* control = Find(id);
    return control && control->enabled;
}

// Posts no notice, unlike Select: a procedure that refills a list hears nothing until it selects
// an entry.
void Dialog::ResetContent(int32_t id)
{
    if (DialogControl* control = FindControl(id); control && control->kind == DialogControlKind::DropDown) {
        control->entries.clear();
        control->selection = -1;
    }
}

int32_t Dialog::AddEntry(int32_t id, const std::u16string& text, int64_t data)
{
    DialogControl* control = FindControl(id);
    if (!control || control->kind != DialogControlKind::DropDown)
        return -1;
    control->entries.push_back({text, data});
    return int32_t(control->entries.size()) - 1;
}

int32_t Dialog::GetCount(int32_t id) const
{
    const DialogControl* control = Find(id);
    return control ? int32_t(control->entries.size()) : 0;
}

// A missing control also gives 0, so an entry that stores 0 cannot be told from a failed lookup.
int64_t Dialog::GetData(int32_t id, int32_t index) const
{
    const DialogControl* control = Find(id);
    if (!control || index < 0 || index >= int32_t(control->entries.size()))
        return 0;
    return control->entries[size_t(index)].data;
}

int32_t Dialog::GetSelection(int32_t id) const
{
    const DialogControl* control = Find(id);
    return control ? control->selection : -1;
}

void Dialog::Select(int32_t id, int32_t index)
{
    DialogControl* control = FindControl(id);
    if (!control || control->kind != DialogControlKind::DropDown)
        return;
    // An index outside the list clears the selection, and the notice still goes out: with 3
    // entries, index 3 leaves -1.
    control->selection = index >= 0 && index < int32_t(control->entries.size()) ? index : -1;
    posted_.emplace_back(id, CBN_SELCHANGE);
}

// Only marks the end. The delivery loop sees the mark before its next notice and drops the rest; a
// later call replaces the result.
void Dialog::End(int32_t result)
{
    ended_ = true;
    result_ = result;
}

bool Dialog::Choose(int32_t id, int32_t index)
{
    DialogControl* control = FindControl(id);
    if (ended_ || !control || !control->enabled || control->kind != DialogControlKind::DropDown || index < 0 ||
        index >= int32_t(control->entries.size()))
        return false;
    control->selection = index;
    posted_.emplace_back(id, CBN_SELCHANGE);
    Deliver();
    return true;
}

bool Dialog::Press(int32_t id)
{
    DialogControl* control = FindControl(id);
    if (ended_ || !control || !control->enabled || control->kind != DialogControlKind::Button)
        return false;
    posted_.emplace_back(id, BN_CLICKED);
    Deliver();
    return true;
}

// Selections made in OnInit wait in the queue until it returns, so the procedure hears of them
// with its controls filled. The procedure is borrowed and must outlive the dialog's use.
void Dialog::Start(DialogProcedure& procedure)
{
    procedure_ = &procedure;
    procedure.OnInit(*this);
    Deliver();
}

void Dialog::Deliver()
{
    // A procedure that calls Choose or Press from OnCommand comes back here; its notice stays
    // queued for the outer loop, so OnCommand is never nested.
    if (delivering_ || !procedure_)
        return;
    delivering_ = true;
    size_t delivered = 0;
    while (!posted_.empty() && !ended_ && delivered++ < kMaxNoticesPerDelivery) {
        // Copied out before the pop destroys the element, and popped before the call because the
        // procedure may post more.
        const auto [id, notification] = posted_.front();
        posted_.pop_front();
        procedure_->OnCommand(*this, id, notification);
    }
    // What the end or the limit left over must not surface at the next Choose or Press.
    posted_.clear();
    delivering_ = false;
}

ScriptedDialogs::ScriptedDialogs(std::vector<DialogStep> steps, bool report) : steps_(std::move(steps)), report_(report)
{
}

int32_t ScriptedDialogs::Run(Dialog& dialog, DialogProcedure& procedure, SDL_Window*)
{
    dialog.Start(procedure);
    // Read after Start, so a caption set in OnInit is the one reported.
    const std::string caption = Utf16ToUtf8(dialog.GetCaption());
    while (!dialog.HasEnded()) {
        // The position outlives this call: with "ok, cancel", a first dialog that ends on ok
        // leaves cancel for the next one.
        if (next_ >= steps_.size()) {
            dialog.End(IDCANCEL);
            break;
        }
        const DialogStep& step = steps_[next_++];
        bool done = false;
        if (step.choose) {
            const DialogControl* control = dialog.Find(step.id);
            // The first entry that matches exactly, case included, is taken. Choose can run the
            // procedure, which may refill this very list, so the size is read afresh on each pass.
            for (size_t i = 0; control && i < control->entries.size() && !done; ++i)
                if (control->entries[i].text == step.entry)
                    done = dialog.Choose(step.id, int32_t(i));
        } else {
            done = dialog.Press(step.id);
        }
        if (report_)
            std::fprintf(stderr, "dialog [%s] %d%s%s%s\n", caption.c_str(), step.id, step.choose ? "=" : "",
                         Utf16ToUtf8(step.entry).c_str(), done ? "" : " (not found)");
        if (!done)
            dialog.End(IDCANCEL);
    }
    if (report_)
        std::fprintf(stderr, "dialog [%s] -> %d\n", caption.c_str(), dialog.GetResult());
    return dialog.GetResult();
}

bool ParseDialogSteps(std::string_view text, std::vector<DialogStep>& steps)
{
    steps.clear();
    size_t start = 0;
    // Not "<", so that a comma at the end yields one more, empty word: "ok," is refused.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view word = text.substr(start, end - start);
        while (!word.empty() && (word.front() == ' ' || word.front() == '\t'))
            word.remove_prefix(1);
        while (!word.empty() && (word.back() == ' ' || word.back() == '\t'))
            word.remove_suffix(1);
        start = end + 1;
        if (word.empty()) {
            // Blank text as a whole is a valid list of no steps; an empty word anywhere else is an
            // error. On failure the steps read so far stay in the output.
            if (end == text.size() && steps.empty())
                break;
            return false;
        }
        std::string lower;
        for (char c : word)
            lower += AsciiLower(c);
        const size_t equals = word.find('=');
        // Without "=" this is the whole word. "1031=1024 x 768" splits into 1031 and "1024 x 768";
        // a blank before "=" fails the digit check, while blanks after it belong to the entry.
        const std::string_view number = word.substr(0, equals);
        if (lower == "ok") {
            steps.push_back({IDOK, false, {}});
            continue;
        }
        if (lower == "cancel") {
            steps.push_back({IDCANCEL, false, {}});
            continue;
        }
        // Nine digits reach at most 999999999, which fits an int32_t; ten could overflow it.
        if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        const int32_t id = int32_t(std::strtol(std::string(number).c_str(), nullptr, 10));
        if (equals == std::string_view::npos)
            steps.push_back({id, false, {}});
        else
            steps.push_back({id, true, Utf8ToUtf16(std::string(word.substr(equals + 1)))});
    }
    return true;
}

std::unique_ptr<DialogFrontEnd> MakeDialogsFromEnvironment(std::string& error)
{
    const char* value = std::getenv(kDialogAnswersVariable);
    if (!value)
        return std::getenv(kMessageBoxAnswersVariable) ? std::make_unique<ScriptedDialogs>(std::vector<DialogStep>{}, true)
                                                         : MakeSdlDialogs();
    // Tested before parsing, because the parser would refuse this word as a step. The match is
    // exact, in case and blanks.
    if (std::strcmp(value, "window") == 0)
        return MakeSdlDialogs();
    std::vector<DialogStep> steps;
    if (!ParseDialogSteps(value, steps)) {
        error = std::string(kDialogAnswersVariable) + " is no list of dialog steps: '" + value + "'";
        return nullptr;
    }
    return std::make_unique<ScriptedDialogs>(std::move(steps), true);
}

} // namespace pf

/*
 * Reads the console's keys, runs the typed line in the environment's module and paints the panel
 * over the top half of the screen. Update feeds the edit line and passes Enter to Enter(), which
 * echoes, compiles and runs the text, while Tab goes to Complete(). Output arrives through Print,
 * which splits it into lines_ and scrolls to the end. Draw measures how many rows fit and stores
 * that in visibleCount_, which Print and the paging keys use to place topLine_. historyPos_ equal
 * to the history's size means that no entry is recalled.
 */
#include "engine/console/zoConsol.h"

#include "base/xException.h"
#include "base/xPackFile.h"
#include "base/xSecrets.h"
#include "base/xStr.h"
#include "base/xTextFile.h"
#include "engine/devices/zoKeyboard.h"
#include "engine/devices/zoInput.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "platform/input/pfKeyCodes.h"
#include "script/console/zoEnvironment.h"
#include "script/console/zoRound.h"

#include <algorithm>

namespace zo {

namespace {

// A plain pointer without a reference: whoever sets it keeps the console alive until another value
// is set.
Consol* g_consol = nullptr;

const x::Color4_<float> kBackgroundColor{0.7f, 0.7f, 0.7f, 1};
const x::Color4_<float> kTextColor{0.9f, 0.9f, 0.9f, 1};
const x::Color4_<float> kSelectionColor{0.5f, 0.5f, 0.5f, 1};
const char16_t* const kBanner = u"^2Pellmark 2.2";

// Lines end at CR or LF; runs of them, and so empty lines, are skipped.
template <class Add>
void ForEachLine(const std::u16string& text, Add add)
{
    // "a\r\n\nb" gives "a" and "b": each further break character yields an empty range, which is
    // skipped. After the last line start may pass the end by one, which ends the loop.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos)
            end = text.size();
        if (end > start)
            add(text.substr(start, end - start));
        start = end + 1;
    }
}

bool Pressed(Keyboard& keyboard, int32_t code) { return keyboard.GetKey(code).WasPressed(true); }

} // namespace

Consol* GetConsol() { return g_consol; }

void SetConsol(Consol* console)
{
    g_consol = console;
    SetConsoleOutput(console);
}

Consol::Consol() { edit_.cursorMovable = true; }

void Consol::Print(const std::u16string& text)
{
    // The log gets the text whole, with its empty lines; the split below applies to the screen
    // alone.
    if (Program* program = GetProgram())
        program->Log(text + u"\n", false);
    ForEachLine(text, [this](std::u16string line) { lines_.push_back(std::move(line)); });
    // Negative while the lines do not fill the panel: 3 lines in 10 rows give -7, so Draw leaves
    // rows 0 to 6 blank and the text sits just above the edit line.
    topLine_ = static_cast<int32_t>(lines_.size()) - visibleCount_;
}

void Consol::SaveHistory(const std::u16string& path, int32_t count)
{
    // A count of 0 or below -1 returns before the file is opened, so an earlier file stays as it
    // is.
    if (history_.empty() || (count != -1 && count < 1))
        return;
    const size_t n = count == -1 ? history_.size() : std::min(history_.size(), static_cast<size_t>(count));
    try {
        x::file::Text file(path);
        for (size_t i = history_.size() - n; i < history_.size(); ++i)
            file.GetStream().WriteText(history_[i] + u"\n");
        file.Close();
    } catch (...) {
        Print(u"failed to save last commands");
    }
}

bool Consol::LoadHistory(const std::u16string& path)
{
    try {
        // Only the last lines are kept: no more of the file is read than they can fill,
        // each as long as the edit line takes and its line break.
        const uint64_t lineUnits = static_cast<uint64_t>(std::max(edit_.maxLength, 1)) + 2;
        // The reader takes a 32-bit size, hence the cap. With a limit of 256 characters this asks
        // for 258 * 100 = 25800 units.
        const uint64_t units = std::min<uint64_t>(lineUnits * kSavedHistory, UINT32_MAX);
        bool cut = false;
        std::u16string text = x::file::ReadTextTail(path, static_cast<uint32_t>(units), cut);
        // A cut tail may begin in the middle of a command, so everything before the first line
        // break goes: "nt 5\r\nquit" leaves "quit". Without a break nothing whole was read, and
        // all of it goes.
        if (cut) {
            const size_t end = text.find_first_of(u"\r\n");
            text.erase(0, end == std::u16string::npos ? text.size() : end);
        }
        std::vector<std::u16string> lines;
        ForEachLine(text, [&lines](std::u16string line) { lines.push_back(std::move(line)); });
        const size_t keep = std::min(lines.size(), static_cast<size_t>(kSavedHistory));
        // The entries are appended to the history already there. Nothing is added before the read
        // has succeeded, so an unreadable file leaves the history as it was.
        for (size_t i = lines.size() - keep; i < lines.size(); ++i)
            history_.push_back(std::move(lines[i]));
        historyPos_ = static_cast<int32_t>(history_.size());
        return true;
    } catch (...) {
        return false;
    }
}

// Needs historyPos_ to be a valid index; the callers check for an empty history and clamp first.
void Consol::ShowEntry()
{
    edit_.text = history_[static_cast<size_t>(historyPos_)];
    edit_.SetCursor(static_cast<int32_t>(edit_.text.size()), true);
}

void Consol::Update()
{
    Keyboard* keyboard = GetKeyboard();
    if (!keyboard)
        return;
    const Program* program = GetProgram();
    if (program && program->debugInfo && Pressed(*keyboard, pf::kKeyGrave)) {
        open = !open;
        // The key's own character is not text for the line.
        keyboard->TakeTypedText(true);
    }
    if (!open)
        return;
    // Comes before the keys below, so that Enter and Tab work on the text as it stands in this
    // frame.
    edit_.Update();

    const int32_t count = static_cast<int32_t>(lines_.size());
    if (Pressed(*keyboard, pf::kKeyPageUp)) {
        // With 25 lines and 10 rows the top goes 15, 5, then -5, which becomes 0. If all lines
        // fit, it returns to the bottom-aligned negative value instead.
        topLine_ -= visibleCount_;
        if (topLine_ < 0)
            topLine_ = count > visibleCount_ ? 0 : count - visibleCount_;
    }
    if (Pressed(*keyboard, pf::kKeyPageDown)) {
        // The last page stays full: with 25 lines and 10 rows, 20 is pulled back to 15.
        topLine_ += visibleCount_;
        if (topLine_ + visibleCount_ > count)
            topLine_ = count - visibleCount_;
    }
    if (Pressed(*keyboard, pf::kKeyUp) && !history_.empty()) {
        // With three entries the resting position is 3, so the first Up shows entry 2, the newest;
        // further presses stop at 0.
        historyPos_ = std::clamp(historyPos_ - 1, 0, static_cast<int32_t>(history_.size()) - 1);
        ShowEntry();
    }
    if (Pressed(*keyboard, pf::kKeyDown) && !history_.empty()) {
        // Stops at the newest entry and does not go back to an empty line; from the resting
        // position it also shows the newest.
        historyPos_ = std::clamp(historyPos_ + 1, 0, static_cast<int32_t>(history_.size()) - 1);
        ShowEntry();
    }
    if (Pressed(*keyboard, pf::kKeyEnter)) {
        Enter();
        return;
    }
    // Alt+Tab switches windows, so a Tab with left Alt held is not a request to complete.
    if (Pressed(*keyboard, pf::kKeyTab) && !keyboard->GetKey(pf::kKeyLeftAlt).IsDown(false))
        Complete();
}

void Consol::Enter()
{
    const std::u16string text = edit_.text;
    Environment* environment = GetEnvironment();
    // A line that sets a secret would put it in clear on the screen and in the file.
    const bool secret = environment && environment->IsSecretLine(text);
    if (!secret) {
        // Drops immediate repeats alone: a, a, b, a is kept as a, b, a.
        if (history_.empty() || history_.back() != text)
            history_.push_back(text);
        // Echoed before the run, so that the command's own output follows it.
        Print(x::HideSecrets(u"]" + text));
    }
    historyPos_ = static_cast<int32_t>(history_.size());
    if (environment) {
        try {
            environment->GetModule().Compile(text);
            environment->GetModule().Run(0);
        } catch (const x::Exception& e) {
            Print(x::HideSecrets(e.GetText()));
            if (Program* program = GetProgram())
                program->ReportError(x::HideSecrets(e.GetText()), true);
        }
    }
    edit_.text.clear();
    edit_.SetCursor(0, true);
}

void Consol::Complete()
{
    Environment* environment = GetEnvironment();
    if (!environment)
        return;
    x::script::Module::NameMap names;
    environment->GetModule().CollectNames(names);
    const std::u16string typed = x::ToLower(edit_.text);
    std::vector<std::pair<std::u16string, bool>> matches;   // name, is a function
    for (const auto& [name, entry] : names) {
        // Case is ignored, and an empty edit line matches every name.
        if (x::ToLower(name).compare(0, typed.size(), typed) == 0 && name.size() >= typed.size())
            matches.emplace_back(name, entry.kind == x::script::nameFunction);
    }
    if (matches.empty())
        return;
    if (matches.size() == 1) {
        const auto& [name, function] = matches.front();
        edit_.text = name + (function ? u"();" : u" ");
        edit_.SetCursor(static_cast<int32_t>(name.size()) + 1, true);   // between the parentheses, or after the blank
        return;
    }
    // An empty text adds no line to the screen; it puts a blank line in the log ahead of the list.
    Print(u"");
    for (const auto& [name, function] : matches)
        Print(u"    " + name + (function ? u"()" : u""));
    const std::u16string& first = matches.front().first;
    size_t n = edit_.text.size();
    // Extends the typed text for as long as all matches agree, here with case: "pr" with
    // PrintResStat and PrintMemory becomes "Print".
    while (n < first.size() && std::all_of(matches.begin(), matches.end(), [&](const auto& match) {
               return n < match.first.size() && match.first[n] == first[n];
           }))
        ++n;
    edit_.text = first.substr(0, n);
    edit_.SetCursor(static_cast<int32_t>(n), true);
}

void Consol::Draw()
{
    if (!open || !canvas_ || !canvas_->IsReady())
        return;
    const float lineHeight = canvas_->GetLineSpacing();
    // Written this way round it also turns away a NaN, before the height is divided by it.
    if (!(lineHeight > 0))
        return;
    // Must precede the measuring, since it turns the virtual screen off, and every path from here
    // has to reach End().
    canvas_->Begin();
    const float width = canvas_->GetScreenWidth();
    // A height of 768 with lines of 16 gives 24 output rows; the edit line is one more, so the
    // panel is 400 high.
    visibleCount_ = RoundToInt(canvas_->GetScreenHeight() / 2 / lineHeight);
    const float panelHeight = static_cast<float>(visibleCount_ + 1) * lineHeight;

    backgroundOffset_ += UIFrameTime * 0.05f;
    while (backgroundOffset_ > 1)
        backgroundOffset_ -= 1;
    canvas_->DrawBackground(0, 0, width, panelHeight, 0, backgroundOffset_, 1, backgroundOffset_ + 1,
                            kBackgroundColor);

    const int32_t count = static_cast<int32_t>(lines_.size());
    for (int32_t row = 0; row < visibleCount_; ++row) {
        const int32_t index = topLine_ + row;
        if (index < 0)
            continue;
        if (index >= count)
            break;
        canvas_->DrawText(0, static_cast<float>(row) * lineHeight, lines_[static_cast<size_t>(index)], kTextColor,
                          false);
    }

    const float y = static_cast<float>(visibleCount_) * lineHeight;
    // The highlight goes down before the text so that the letters stay on top; its start includes
    // the width of the "]" prompt.
    const auto [selStart, selLength] = edit_.GetSelection();
    if (selLength > 0) {
        const float x0 = canvas_->GetTextWidth(u"]" + edit_.text.substr(0, static_cast<size_t>(selStart)));
        const float x1 = x0 + canvas_->GetTextWidth(edit_.GetSelectedText());
        canvas_->DrawRect(x0, y, x1, y + canvas_->GetCharHeight(), kSelectionColor);
    }
    canvas_->DrawText(0, y, u"]" + edit_.text, kTextColor, false);
    if (edit_.IsCursorVisible())
        canvas_->DrawText(canvas_->GetTextWidth(u"]" + edit_.TextBeforeCursor()), y, u"_", kTextColor, false);
    canvas_->DrawText(width - 5, y, kBanner, kTextColor, true);
    canvas_->End();
}

} // namespace zo

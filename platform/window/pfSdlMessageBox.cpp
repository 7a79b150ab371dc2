/*
 * Asks the user a question in a message box and returns the answer, trying ever plainer means. Ask
 * moves the work to the thread that pumps SDL's events, or does it on the spot under a lock.
 * AskHere tries SDL's own box, then a dialog built by MakeMessageBoxDialog and run by
 * RunSdlDialog, and at last takes the default answer and reports the unseen question. The text is
 * measured and broken into lines beforehand, as the dialog draws each line as a label of its own.
 */
#include "platform/window/pfSdlMessageBox.h"

#include "platform/os/pfUtf8.h"
#include "platform/window/pfSdlWait.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace pf {

namespace {

// Win32's numbers for the answers, as the dialogs' buttons carry them.
constexpr int32_t IDYES = 6, IDNO = 7;
// Shared by all the text's labels: a label takes neither focus nor clicks, so its id is never
// reported.
constexpr int32_t kTextId = -1;

// The look of the question as our own dialog. The text is cut after kMaxLines lines, so
// that a long error still gives a window that fits the screen; of a longer text no more
// is measured than those lines hold of the narrowest letters (about 3 pixels each).
constexpr int32_t kMargin = 16, kLineHeight = 18, kMaxTextWidth = 560, kMinWidth = 240;
constexpr int32_t kButtonWidth = 80, kButtonHeight = 26, kButtonGap = 10, kTextToButtons = 14;
constexpr size_t kMaxLines = 24;
// 24 * 560 / 3 = 4480 units.
constexpr size_t kMaxTextUnits = kMaxLines * kMaxTextWidth / 3;
// Where the font is missing the layout still has sizes (no text is drawn then).
constexpr int32_t kGuessedAdvance = 7;

// One line of the text with its width in pixels, from which the dialog's width is worked out.
struct Line {
    std::u16string text;
    int32_t width = 0;
};

// Breaks one paragraph to the width: at the last blank that fits, or within a word
// that does not fit a line alone.
void BreakParagraph(const std::u16string& paragraph, std::vector<Line>& lines)
{
    std::vector<int32_t> advances;
    // At 7 pixels a unit, 80 units fill a line of 560.
    if (!MeasureDialogText(paragraph, advances))
        advances.assign(paragraph.size(), kGuessedAdvance);
    size_t start = 0;
    // Stops after one line more than kMaxLines: that extra line tells BreakText that the text was
    // too long.
    do {
        size_t i = start;
        size_t blank = std::u16string::npos;
        int32_t width = 0, widthAtBlank = 0;
        // The first unit is taken even if it is too wide, so each turn moves on and the loop ends.
        while (i < paragraph.size() && (i == start || width + advances[i] <= kMaxTextWidth)) {
            if (paragraph[i] == u' ') {
                blank = i;
                // The width before the blank, since the blank itself is dropped at the break.
                widthAtBlank = width;
            }
            width += advances[i];
            ++i;
        }
        if (i == paragraph.size()) {
            lines.push_back({paragraph.substr(start), width});
            return;
        }
        // The line is full exactly where a word ends, so nothing has to be carried over. This
        // blank is dropped too.
        if (paragraph[i] == u' ') {
            lines.push_back({paragraph.substr(start, i - start), width});
            // A blank at the line's very start is no place to break: it would give an empty line.
            start = i + 1;
        } else if (blank != std::u16string::npos && blank > start) {
            lines.push_back({paragraph.substr(start, blank - start), widthAtBlank});
            start = blank + 1;
        } else {
            lines.push_back({paragraph.substr(start, i - start), width});
            start = i;
        }
    } while (lines.size() <= kMaxLines && start < paragraph.size());
}

// Splits at line breaks, taking "\r\n" as one, and keeps empty paragraphs as empty lines: "a\n"
// gives two lines, the second empty. The result holds at most kMaxLines lines.
std::vector<Line> BreakText(const std::u16string& whole)
{
    const std::u16string text = whole.substr(0, kMaxTextUnits);
    std::vector<Line> lines;
    size_t start = 0;
    while (lines.size() <= kMaxLines) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == u'\r')
            paragraph.pop_back();
        if (paragraph.empty())
            lines.push_back({});
        else
            BreakParagraph(paragraph, lines);
        if (end == text.size())
            break;
        start = end + 1;
    }
    if (lines.size() > kMaxLines || text.size() < whole.size()) {
        // The ellipsis gets a new line while there is room and otherwise replaces the last: 25
        // lines become 24, while 3 lines of a text cut by its length become 4.
        lines.resize(std::min(lines.size() + 1, kMaxLines));
        lines.back() = {u"\u2026", 0};
    }
    return lines;
}

class Answers : public DialogProcedure {
public:
    void OnInit(Dialog&) override {}
    // The id of the clicked button becomes the dialog's result, which MessageBoxDialogAnswer
    // reads.
    void OnCommand(Dialog& dialog, int32_t id, int32_t notification) override
    {
        if (notification == BN_CLICKED)
            dialog.End(id);
    }
};

class SdlMessageBoxes : public MessageBoxes {
public:
    explicit SdlMessageBoxes(UnseenMessageBoxReport unseen) : unseen_(std::move(unseen)) {}

    MessageBoxAnswer Ask(const std::u16string& caption, const std::u16string& text, MessageBoxButtons buttons,
                         MessageBoxIcon icon) override
    {
        MessageBoxAnswer answer = MessageBoxAnswer::None;
        // Captures by reference, which holds because RunOnEventThread returns only once the work
        // is done or has been given back undone.
        const auto here = [&] { answer = AskHere(caption, text, buttons, icon); };
        if (!RunOnEventThread(here)) {
            // One box at a time among the threads that show their own.
            std::lock_guard<std::mutex> hold(lock_);
            here();
        }
        return answer;
    }

private:
    MessageBoxAnswer AskHere(const std::u16string& caption, const std::u16string& text, MessageBoxButtons buttons,
                             MessageBoxIcon icon)
    {
        const std::string title = Utf16ToUtf8(caption);
        const std::string message = Utf16ToUtf8(text);
        // The button ids are the answers' own values, so the pressed id is cast straight back.
        // Return gives Yes and Esc gives No.
        const SDL_MessageBoxButtonData yesNo[] = {
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(MessageBoxAnswer::No), "No"},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(MessageBoxAnswer::Yes), "Yes"},
        };
        const SDL_MessageBoxButtonData ok[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
             static_cast<int>(MessageBoxAnswer::Ok), "OK"},
        };
        SDL_MessageBoxData data{};
        data.flags = icon == MessageBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                     : icon == MessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                       : SDL_MESSAGEBOX_INFORMATION;
        // SDL gets bare pointers, so title and message must live until the box has closed.
        data.title = title.c_str();
        data.message = message.c_str();
        data.numbuttons = buttons == MessageBoxButtons::YesNo ? 2 : 1;
        data.buttons = buttons == MessageBoxButtons::YesNo ? yesNo : ok;
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) == 0) {
            if (pressed < 0)   // closed without a button
                return buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
            return static_cast<MessageBoxAnswer>(pressed);
        }
        // Copied at once, as the SDL calls of the dialog attempt may replace the message.
        const std::string sdlError = SDL_GetError();
        std::string dialogError;
        int32_t result = IDCANCEL;
        if (AskInDialog(caption, text, buttons, result, dialogError))
            return MessageBoxDialogAnswer(result, buttons);
        // Reached only when neither box nor dialog could be shown.
        const MessageBoxAnswer answer = DefaultMessageBoxAnswer(buttons);
        const std::string line = "message box [" + title + "] " + message + " cannot be shown: " + sdlError + "; " +
                                 dialogError + "; answered " + MessageBoxAnswerName(answer);
        if (unseen_)
            unseen_(line);
        else
            std::fprintf(stderr, "%s\n", line.c_str());
        return answer;
    }

    // Our own dialog, on SDL's video for as long as it is up.
    static bool AskInDialog(const std::u16string& caption, const std::u16string& text, MessageBoxButtons buttons,
                            int32_t& result, std::string& error)
    {
        std::vector<int32_t> advances;
        // Tested before the video starts: without the font the dialog would come up with no text
        // to answer.
        if (!MeasureDialogText(u"", advances)) {
            error = "the dialogs' font cannot be loaded";
            return false;
        }
        // SDL counts these starts, so video that already runs elsewhere in the program survives
        // the matching quit below.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        Dialog dialog = MakeMessageBoxDialog(caption, text, buttons);
        Answers answers;
        const bool shown = RunSdlDialog(dialog, answers, nullptr, result, error);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // With no subsystem left running, SDL as a whole is shut down too.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
        return shown;
    }

    UnseenMessageBoxReport unseen_;
    std::mutex lock_;
};

} // namespace

std::unique_ptr<MessageBoxes> MakeSdlMessageBoxes(UnseenMessageBoxReport unseen)
{
    return std::make_unique<SdlMessageBoxes>(std::move(unseen));
}

// Differs on purpose from closing a box: unseen, a Yes/No question counts as Yes, but closed
// without a button it counts as No.
MessageBoxAnswer DefaultMessageBoxAnswer(MessageBoxButtons buttons)
{
    return buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::Yes : MessageBoxAnswer::Ok;
}

Dialog MakeMessageBoxDialog(const std::u16string& caption, const std::u16string& text, MessageBoxButtons buttons)
{
    const std::vector<Line> lines = BreakText(text);
    std::vector<DialogControl> controls;
    int32_t textWidth = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        DialogControl label;
        label.id = kTextId;
        label.kind = DialogControlKind::Label;
        label.text = lines[i].text;
        label.x = kMargin;
        label.y = kMargin + int32_t(i) * kLineHeight;
        label.width = lines[i].width;
        label.height = kLineHeight;
        controls.push_back(label);
        textWidth = std::max(textWidth, lines[i].width);
    }
    const std::vector<std::pair<int32_t, const char16_t*>> row =
        buttons == MessageBoxButtons::YesNo ? std::vector<std::pair<int32_t, const char16_t*>>{{IDYES, u"Yes"}, {IDNO, u"No"}}
                                            : std::vector<std::pair<int32_t, const char16_t*>>{{IDOK, u"OK"}};
    // Yes and No take 2 * 80 + 10 = 170 pixels, OK alone 80.
    const int32_t rowWidth = int32_t(row.size()) * kButtonWidth + int32_t(row.size() - 1) * kButtonGap;
    // A short text gets the least width of 240, where Yes and No then start at x = 35 and 125.
    const int32_t width = std::max({kMinWidth, textWidth + 2 * kMargin, rowWidth + 2 * kMargin});
    // One line of text puts the buttons at 16 + 18 + 14 = 48 and makes the dialog 90 high; the
    // full 24 lines make it 504.
    const int32_t buttonsY = kMargin + int32_t(lines.size()) * kLineHeight + kTextToButtons;
    int32_t x = (width - rowWidth) / 2;
    // The buttons follow the row's order, and the dialog's focus starts at the first focusable
    // control, so Return answers with the first one.
    for (const auto& [id, name] : row) {
        DialogControl button;
        button.id = id;
        button.kind = DialogControlKind::Button;
        button.text = name;
        button.x = x;
        button.y = buttonsY;
        button.width = kButtonWidth;
        button.height = kButtonHeight;
        controls.push_back(button);
        x += kButtonWidth + kButtonGap;
    }
    return Dialog(caption, width, buttonsY + kButtonHeight + kMargin, std::move(controls));
}

// With OK alone every ending means Ok. For Yes/No anything but IDYES is No, be it the No button, a
// cancelled dialog or the program's quit.
MessageBoxAnswer MessageBoxDialogAnswer(int32_t result, MessageBoxButtons buttons)
{
    if (buttons == MessageBoxButtons::Ok)
        return MessageBoxAnswer::Ok;
    return result == IDYES ? MessageBoxAnswer::Yes : MessageBoxAnswer::No;
}

} // namespace pf

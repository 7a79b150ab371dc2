/*
 * Answers message boxes from a prepared list instead of showing them, and records what was asked.
 * The list can come from an environment variable, parsed as words between commas. One lock covers
 * both the position in the list and the record, so calls from several threads each take their own
 * entry.
 */
#include "platform/os/pfMessageBox.h"

#include "platform/os/pfAsciiCase.h"
#include "platform/os/pfUtf8.h"

#include <cstdio>
#include <cstdlib>

namespace pf {

ScriptedMessageBoxes::ScriptedMessageBoxes(std::vector<MessageBoxAnswer> answers, bool report)
    : answers_(std::move(answers)), report_(report)
{
}

MessageBoxAnswer ScriptedMessageBoxes::Ask(const std::u16string& caption, const std::u16string& text,
                                           MessageBoxButtons buttons, MessageBoxIcon)
{
    std::lock_guard<std::mutex> hold(lock_);
    // Once the list is used up, each further box gets None and next_ stays at the end.
    const MessageBoxAnswer answer = next_ < answers_.size() ? answers_[next_++] : MessageBoxAnswer::None;
    asked_.push_back({caption, text, buttons, answer});
    if (report_)
        std::fprintf(stderr, "message box [%s] %s -> %s\n", Utf16ToUtf8(caption).c_str(), Utf16ToUtf8(text).c_str(),
                     MessageBoxAnswerName(answer));
    return answer;
}

std::vector<AskedMessageBox> ScriptedMessageBoxes::Asked() const
{
    // The copy is made under the lock, so boxes asked later do not change the caller's list.
    std::lock_guard<std::mutex> hold(lock_);
    return asked_;
}

const char* MessageBoxAnswerName(MessageBoxAnswer answer)
{
    switch (answer) {
    case MessageBoxAnswer::Ok: return "ok";
    case MessageBoxAnswer::Yes: return "yes";
    case MessageBoxAnswer::No: return "no";
    case MessageBoxAnswer::None: break;
    }
    return "none";
}

// A text that is empty or blank gives an empty list and true. On false, answers may still hold the
// words before the bad one.
bool ParseMessageBoxAnswers(std::string_view text, std::vector<MessageBoxAnswer>& answers)
{
    answers.clear();
    size_t start = 0;
    // With <= an empty last word is seen as well: "yes," has size 4, so a second round starts at
    // 4, finds no word and fails.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string word;
        for (char c : text.substr(start, end - start))
            if (c != ' ' && c != '\t')
                word += AsciiLower(c);
        if (word == "yes")
            answers.push_back(MessageBoxAnswer::Yes);
        else if (word == "no")
            answers.push_back(MessageBoxAnswer::No);
        else if (word == "ok")
            answers.push_back(MessageBoxAnswer::Ok);
        else if (!(word.empty() && end == text.size() && answers.empty()))
            return false;
        start = end + 1;
    }
    return true;
}

std::unique_ptr<MessageBoxes> MakeScriptedMessageBoxesFromEnvironment(std::string& error)
{
    const char* value = std::getenv(kMessageBoxAnswersVariable);
    // Null comes back in two cases: an unset variable leaves error untouched, a list that does not
    // parse fills it.
    if (!value)
        return nullptr;
    std::vector<MessageBoxAnswer> answers;
    if (!ParseMessageBoxAnswers(value, answers)) {
        error = std::string(kMessageBoxAnswersVariable) + " is no list of yes, no and ok: '" + value + "'";
        return nullptr;
    }
    return std::make_unique<ScriptedMessageBoxes>(std::move(answers), true);
}

} // namespace pf

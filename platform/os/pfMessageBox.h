#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

enum class MessageBoxButtons { Ok, YesNo };
enum class MessageBoxIcon { Information, Warning, Error };
// None: the box could not be shown, or a script ran out of answers.
enum class MessageBoxAnswer { None, Ok, Yes, No };

// What a program needs of a message box: a caption, a text, buttons, the answer. A box
// has no owner window and may be asked from any thread.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual MessageBoxAnswer Ask(const std::u16string& caption, const std::u16string& text,
                                 MessageBoxButtons buttons, MessageBoxIcon icon) = 0;
};

struct AskedMessageBox {
    std::u16string caption;
    std::u16string text;
    MessageBoxButtons buttons;
    MessageBoxAnswer answer;
};

// Answers from a list, in order, and keeps every box it was asked; for tests and headless
// runs. With `report`, each box is also written as one line to standard error.
class ScriptedMessageBoxes : public MessageBoxes {
public:
    explicit ScriptedMessageBoxes(std::vector<MessageBoxAnswer> answers, bool report = false);

    MessageBoxAnswer Ask(const std::u16string& caption, const std::u16string& text, MessageBoxButtons buttons,
                         MessageBoxIcon icon) override;
    std::vector<AskedMessageBox> Asked() const;

private:
    mutable std::mutex lock_;
    std::vector<MessageBoxAnswer> answers_;
    size_t next_ = 0;
    bool report_ = false;
    std::vector<AskedMessageBox> asked_;
};

// "yes,no,ok" (case ignored, blanks allowed); false on a word that is no answer.
bool ParseMessageBoxAnswers(std::string_view text, std::vector<MessageBoxAnswer>& answers);
const char* MessageBoxAnswerName(MessageBoxAnswer answer);

// The variable that turns a program's message boxes into a script: its value is the
// list of answers.
constexpr const char* kMessageBoxAnswersVariable = "VK_MESSAGE_BOX_ANSWERS";

// A reporting scripted backend when the variable is set (null when it is not, or when it
// holds no valid list; `error` then says why).
std::unique_ptr<MessageBoxes> MakeScriptedMessageBoxesFromEnvironment(std::string& error);

} // namespace pf

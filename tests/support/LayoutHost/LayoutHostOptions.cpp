/*
 * Stands up a script console for the layout host and answers its "bind" and "var" commands. Start
 * makes the environment current and fills a map of named variables, Run points controls at those
 * variables or prints a value, and Stop takes it all down again. Run looks every name up in the
 * map that Start filled, so it has variables to offer only between Start and Stop.
 */
#include "tests/support/LayoutHost/LayoutHostOptions.h"

#include "engine/devices/zoInput.h"
#include "engine/devices/zoKeyboard.h"
#include "platform/os/pfUtf8.h"
#include "script/console/zoEnvironment.h"
#include "script/console/zoStringEnumVar.h"
#include "script/console/zoStringVar.h"
#include "script/console/zoVar.h"
#include "ui/uiGfxCustomCheckbox.h"
#include "ui/uiGfxCustomEdit.h"
#include "ui/uiGfxCustomStringList.h"
#include "ui/uiGfxImageSelector.h"

#include <map>

namespace test {

struct HostOptions::State {
    x::H<zo::Environment> environment;
    std::map<std::string, x::H<x::script::Var>> vars;
};

HostOptions::HostOptions() : state_(std::make_unique<State>()) {}
// Defined here because the unique_ptr needs the complete State to delete it.
HostOptions::~HostOptions() = default;

void HostOptions::Start()
{
    state_->environment = new zo::Environment;
    // Made current before the devices are added and Init runs.
    zo::SetEnvironment(state_->environment.GetPtr());
    zo::ConsoleDevices devices;
    zo::AddInputToConsole(devices);
    state_->environment->SetDevices(devices);
    state_->environment->Init();
    x::H<zo::StringEnumVar> quality(new zo::StringEnumVar);
    for (const char16_t* v : {u"low", u"mid", u"high"})
        quality->AddValue(v);
    state_->vars["flag"] = new zo::BoolVar(false);
    state_->vars["quality"] = quality.GetPtr();
    state_->vars["number"] = new zo::IntVar(0);
    state_->vars["name"] = new zo::StringVar(u"");
    state_->vars["level"] = new zo::RangedIntVar(0, 0, 2);
}

void HostOptions::Stop()
{
    // The handles go first, then the global pointer, and the environment last, so the global never
    // points at an environment already let go.
    state_->vars.clear();
    zo::SetEnvironment(nullptr);
    state_->environment = nullptr;
}

bool HostOptions::Run(const std::string& command, std::istringstream& words, ui::Window* root,
                      void (*print)(const std::string&))
{
    if (command == "bind") {
        int32_t id = 0;
        std::string name;
        words >> id >> name;
        // Without a root or a matching child the window is null; each cast below then gives null
        // too, and the command ends in the message on stderr.
        ui::Window* window = root ? root->FindChild(id) : nullptr;
        auto found = state_->vars.find(name);
        // An unknown name gives a null variable, which clears the control's binding instead of
        // failing. The string list also gets null when the variable is not a StringEnumVar, as
        // with "number".
        x::script::Var* var = found == state_->vars.end() ? nullptr : found->second.GetPtr();
        if (auto* box = dynamic_cast<ui::GfxCustomCheckbox*>(window))
            box->variable = var;
        else if (auto* chooser = dynamic_cast<ui::GfxCustomStringList*>(window))
            chooser->variable = dynamic_cast<zo::StringEnumVar*>(var);
        else if (auto* edit = dynamic_cast<ui::GfxCustomEdit*>(window))
            edit->variable = var, edit->reload = true;
        else if (auto* carousel = dynamic_cast<ui::GfxScrollImageSelector*>(window))
            carousel->variable = var;
        else if (auto* selector = dynamic_cast<ui::GfxCustomImageSelector*>(window))
            selector->variable = var;
        else
            std::fprintf(stderr, "nothing to bind at %d\n", id);
        return true;
    }
    // Any other command is refused with its words still unread, so the caller can parse them
    // itself.
    if (command != "var")
        return false;
    std::string name;
    words >> name;
    // Stays "?" for an unknown name, a missing keyboard, a key that is not found, or a variable of
    // none of the types tried below.
    std::string text = "?";
    if (name.rfind("key.", 0) == 0) {
        if (zo::Keyboard* keyboard = zo::GetKeyboard()) {
            // Drops the four characters of "key.", so "key.A" looks for the key named "A".
            const std::u16string key = pf::Utf8ToUtf16(name.substr(4));
            for (int32_t code = 0; code < keyboard->GetKeyCount(); ++code)
                if (keyboard->GetKey(code).GetName() == key)
                    text = pf::Utf16ToUtf8(keyboard->GetKey(code).GetScript(zo::kKeyPressed).GetText());
        }
    } else if (auto found = state_->vars.find(name); found != state_->vars.end()) {
        x::script::Var* var = found->second.GetPtr();
        if (auto* flag = dynamic_cast<x::script::BoolVar*>(var))
            text = flag->Get() ? "true" : "false";
        else if (auto* number = dynamic_cast<x::script::IntVar*>(var))
            text = std::to_string(number->Get());
        else if (auto* string = dynamic_cast<x::script::StringVar*>(var))
            text = pf::Utf16ToUtf8(string->Get());
    }
    print("var " + text);
    return true;
}

} // namespace test

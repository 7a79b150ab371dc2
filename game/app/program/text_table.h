#pragma once
#include "base/xSmartPtr.h"

#include <map>
#include <string>

namespace x::xml {
class Tag;
}

namespace g {

// Every text the player sees, by dotted key, from the language's "strings.xml": an
// attribute of the root is keyed by its own name, one below by the names of the elements
// from the root's child down to its own element, each followed by '.', then its name
// ("UI.Menu.Club.BtnTables"). Keys are compared unit by unit, case and all. Read once.
class Text : public x::RefCount {
public:
    // Reads and parses the file (through the packs, else from disk); what the file layer
    // and the XML reader throw leaves the constructor.
    explicit Text(const std::u16string& path);
    ~Text() override;

    // A copy of the text; a missing key throws x::Exception
    // "Can't find string with name = <key>", code 0, with the stack recorded.
    std::u16string Get(const std::u16string& key) const;

    size_t GetCount() const { return strings_.size(); }

private:
    bool Walk(const x::xml::Tag& tag, std::u16string& prefix);   // false when over the budget

    std::map<std::u16string, std::u16string> strings_;
    size_t keyBudget_ = 0;   // units of keys the file may still add while it is read
};

// The run's one table, made at the end of the engine start and released by its shut-down.
extern x::H<Text> g_Text;

} // namespace g

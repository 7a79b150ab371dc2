#pragma once
#include "base/xSmartPtr.h"

#include <map>
#include <string>

namespace x::xml {
class Tag;
}

namespace zo {

// Named texts from one XML file: every attribute of an element is a text, keyed by the
// element's own name, a full stop and the attribute's name (the root's attributes by
// their bare names). Read once, never changed.
class Text : public x::RefCount {
public:
    // Reads the file through the packs; a name outside the data folders, a file that
    // cannot be read and XML that does not parse throw, and no table is made.
    explicit Text(const char16_t* path);
    ~Text() override;

    // Throws x::Exception "Can't find string with name = <key>" for a missing key.
    std::u16string Get(const std::u16string& key) const;
    // The value into out when the key is there; out untouched otherwise.
    bool TryGet(const std::u16string& key, std::u16string& out) const;

private:
    void Walk(const x::xml::Tag& tag, const std::u16string& prefix);

    std::map<std::u16string, std::u16string> strings_;
};

} // namespace zo

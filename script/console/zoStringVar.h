#pragma once
#include "script/console/zoVar.h"

#include <string>

namespace zo {

// A text variable, cut to its maximum length (0: no limit) when set. A secret one (the
// server password) never shows its text: it prints as asterisks, its text is hidden in
// every log, and the settings file leaves it out.
class StringVar : public Var<std::u16string, x::script::StringVar> {
public:
    explicit StringVar(const std::u16string& defaultValue = {}, int32_t maxLength = 0);
    ~StringVar() override;

    void Set(const std::u16string& value) override;
    void Print() override;

    int32_t GetMaxLength() const { return maxLength_; }
    void SetSecret();
    bool IsSecret() const { return secret_; }

protected:
    int32_t maxLength_ = 0;
    bool secret_ = false;
};

} // namespace zo

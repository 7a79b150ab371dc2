#pragma once
#include "ui/uiWindow.h"

#include <deque>
#include <string>

namespace ui {

// A window that keeps text lines and lets them expire one every showTime seconds, the
// oldest first. It draws nothing itself; lineHeight and stringCount are for whatever
// draws it.
class MessageConsol : public x::ImplementType<MessageConsol, Window> {
public:
    static void DescribeClass(x::StdClass& cls);

    MessageConsol() = default;
    MessageConsol(const MessageConsol& other) = default;

    Window* Clone() const override { return MakeClone(*this); }
    void UpdateSelf(EventList& list) override;

    float lineHeight = 20.0f;
    float showTime = 10.0f;
    int32_t stringCount = 5;
    std::deque<std::u16string> lines;   // oldest first
    std::u16string text;
    float lineTimer = 0;
};

// Registered for layouts and the class list; nothing derives from it or creates it.
class PopupInfo : public x::ImplementType<PopupInfo, Window> {
public:
    static void DescribeClass(x::StdClass& cls);

    V2 shift{0, 0};
    float showStart = 0;
    float showEnd = 0;
};

} // namespace ui

#include "ui/uiMessageConsol.h"

#include "engine/frame/zoFrameTime.h"

#include <cmath>

namespace ui {

namespace {

// Nothing makes a PopupInfo, so no virtual table of it brings its registration in.
[[maybe_unused]] const bool kPopupInfoRegistered = (PopupInfo::GetStaticClass(), true);

} // namespace

void MessageConsol::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"MessageConsol", &x::NewObject<MessageConsol>);
    cls.AddPublicProperty(u"lineHeight", &MessageConsol::lineHeight, u"");
    cls.AddPublicProperty(u"showTime", &MessageConsol::showTime, u"");
    cls.AddPublicProperty(u"stringCount", &MessageConsol::stringCount, u"");
}

void MessageConsol::UpdateSelf(EventList& list)
{
    Window::UpdateSelf(list);
    lineTimer += zo::FrameTime;
    if (!(showTime > 0)) {
        // A line that lives no time at all is gone as soon as it is seen.
        lines.clear();
        lineTimer = 0;
    }
    while (lineTimer > showTime && !lines.empty()) {
        lineTimer -= showTime;
        lines.pop_front();
    }
    // With no line left the timer still runs towards the next expiry, without a walk
    // as long as the time is.
    if (lines.empty() && lineTimer > showTime)
        lineTimer = std::fmod(lineTimer, showTime);
    if (lines.empty())
        text.clear();
}

void PopupInfo::DescribeClass(x::StdClass& cls)
{
    cls.RegisterAbstract(u"PopupInfo");
    cls.AddPublicProperty(u"shift", &PopupInfo::shift, u"");
    cls.AddPublicProperty(u"showStart", &PopupInfo::showStart, u"");
    cls.AddPublicProperty(u"showEnd", &PopupInfo::showEnd, u"");
}

} // namespace ui

/*
 * Holds the table that describes the event codes and the helpers that queue, search and drain a
 * window tree's events. Events are appended at the back and ProcessEvents takes them from the
 * front, so they are handled in the order they were raised. The searches also run from the front
 * and stop at the oldest match.
 */
#include "ui/uiEvent.h"

#include <iterator>

namespace ui {

namespace {

// Kept in ascending code order, which GetEventCodes promises its callers. The codes have gaps (8,
// and 23 to 26), so a code is not an index into the table; FindEventCode compares the codes
// instead. A new code needs a row here, or its lookup gives null.
const EventCodeInfo kEventCodes[] = {
//    code                      name                     path               id
    { kEventClick,              u"click",                EventPath::List,   EventId::Value },
    { kEventButtonDoubleClick,  u"buttonDoubleClick",    EventPath::List,   EventId::None },
    { kEventEscape,             u"escape",               EventPath::List,   EventId::None },
    { kEventRadioReset,         u"radioReset",           EventPath::Down,   EventId::None },
    { kEventMouseOver,          u"mouseOver",            EventPath::List,   EventId::None },
    { kEventPlayAnimation,      u"playAnimation",        EventPath::Down,   EventId::Animation },
    { kEventEscapeNoWayBack,    u"escapeNoWayBack",      EventPath::List,   EventId::None },
    { kEventMenuTransition,     u"menuTransition",       EventPath::List,   EventId::None },
    { kEventPress,              u"press",                EventPath::List,   EventId::WindowId },
    { kEventContextPress,       u"contextPress",         EventPath::List,   EventId::WindowId },
    { kEventRowClicked,         u"rowClicked",           EventPath::Both,   EventId::Row },
    { kEventRowDoubleClicked,   u"rowDoubleClicked",     EventPath::List,   EventId::Row },
    { kEventSelectionChanged,   u"selectionChanged",     EventPath::List,   EventId::Row },
    { kEventRowUnderMouse,      u"rowUnderMouse",        EventPath::List,   EventId::Row },
    { kEventMenuSwitched,       u"menuSwitched",         EventPath::Both,   EventId::None },
    { kEventMenuLeft,           u"menuLeft",             EventPath::Down,   EventId::None },
    { kEventTab,                u"tab",                  EventPath::List,   EventId::WindowId },
    { kEventShiftTab,           u"shiftTab",             EventPath::List,   EventId::WindowId },
    { kEventDialogOk,           u"dialogOk",             EventPath::List,   EventId::None },
    { kEventDialogCancel,       u"dialogCancel",         EventPath::List,   EventId::None },
    { kEventDialogIgnore,       u"dialogIgnore",         EventPath::List,   EventId::None },
    { kEventEditChanged,        u"editChanged",          EventPath::List,   EventId::WindowId },
    { kEventComboChanged,       u"comboChanged",         EventPath::List,   EventId::Row },
    { kEventDoubleClick,        u"doubleClick",          EventPath::List,   EventId::WindowId },
};

} // namespace

const EventCodeInfo* FindEventCode(int32_t code)
{
    for (const EventCodeInfo& info : kEventCodes)
        if (info.code == code)
            return &info;
    return nullptr;
}

// The rows are static, so the pointer stays valid and the caller does not free it.
const EventCodeInfo* GetEventCodes(int32_t& count)
{
    count = int32_t(std::size(kEventCodes));
    return kEventCodes;
}

void Append(EventList& list, const Event& event) { list.push_back(event); }

BaseObject* FindEvent(EventList& list, BaseObject* sender, int32_t code, bool remove)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->code != code || (sender && it->sender != sender))
            continue;
        // The sender is copied out first because erase destroys the node the iterator points to.
        // Just this one event goes; later events with the same code stay in the list.
        BaseObject* found = it->sender;
        if (remove)
            list.erase(it);
        return found;
    }
    return nullptr;
}

// No match gives end(), which must be checked before the iterator is read.
EventList::iterator FindEventByCode(EventList& list, int32_t code)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->code == code)
            return it;
    return list.end();
}

void ProcessEvents(EventList& list, const std::function<int32_t(const Event&)>& handler)
{
    while (!list.empty()) {
        // Copied and taken off before the handler runs, so the event stays valid while the handler
        // changes the list. An event appended by the handler is handled in this same loop. With A,
        // B and C queued and -1 returned for B, C is never handed over and the clear below drops
        // it.
        const Event event = list.front();
        list.pop_front();
        if (handler(event) == -1)
            break;
    }
    list.clear();
}

} // namespace ui

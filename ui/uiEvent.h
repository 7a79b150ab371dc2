#pragma once
#include "base/xFixedPool.h"

#include <cstdint>
#include <functional>

namespace ui {

struct Event;

// What one window may ask of another: act on an event record sent straight to it.
class BaseObject {
public:
    // True when the receiver acted on the event.
    virtual bool HandleEvent(const Event& event) = 0;

protected:
    ~BaseObject() = default;
};

enum EventCode : int32_t {
    kEventClick = 4,
    kEventButtonDoubleClick = 5,
    kEventEscape = 6,
    kEventRadioReset = 7,
    kEventMouseOver = 9,
    kEventPlayAnimation = 10,
    kEventEscapeNoWayBack = 11,
    kEventMenuTransition = 12,
    kEventPress = 13,
    kEventContextPress = 14,
    kEventRowClicked = 15,
    kEventRowDoubleClicked = 16,
    kEventSelectionChanged = 17,
    kEventRowUnderMouse = 18,
    kEventMenuSwitched = 19,
    kEventMenuLeft = 20,
    kEventTab = 21,
    kEventShiftTab = 22,
    kEventDialogOk = 27,
    kEventDialogCancel = 28,
    kEventDialogIgnore = 29,
    kEventEditChanged = 30,
    kEventComboChanged = 31,
    kEventDoubleClick = 32,
};

// What a window reports to the owner of its tree. The sender is valid for the frame in
// which the event was raised; owners compare it with windows they hold and never read
// through it.
struct Event {
    int32_t id = 0;
    int32_t reserved = 0;
    int32_t code = 0;
    BaseObject* sender = nullptr;
};

// The events of one update, in the order they were raised; its nodes come from the pools.
using EventList = x::list<Event>;

// How an event travels and what its id carries, one row a code.
enum class EventPath : uint8_t { List, Down, Both };
enum class EventId : uint8_t { None, WindowId, Row, Value, Animation };

struct EventCodeInfo {
    EventCode code;
    const char16_t* name;
    EventPath path;
    EventId id;
};

// The row of a code, or null for a number that is no code.
const EventCodeInfo* FindEventCode(int32_t code);
// Every row in code order.
const EventCodeInfo* GetEventCodes(int32_t& count);

void Append(EventList& list, const Event& event);
// The sender of the first event with the code from the sender (any sender when null),
// taken out of the list when remove is set; null when there is none.
BaseObject* FindEvent(EventList& list, BaseObject* sender, int32_t code, bool remove);
EventList::iterator FindEventByCode(EventList& list, int32_t code);

// The owner's loop: hands each event, front first and taken off the list, to the
// handler; an answer of -1 drops the rest. The list is empty afterwards.
void ProcessEvents(EventList& list, const std::function<int32_t(const Event&)>& handler);

} // namespace ui

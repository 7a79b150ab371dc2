#pragma once
#include "game/objects/game_object.h"

#include <cstdint>
#include <string>

namespace g {

// A game object with one boolean value: the inputs of the gates and the controls of
// state-machine transitions are held as this. A plain one is always false.
class ILogicElement : public x::ImplementType<ILogicElement, GameObject> {
public:
    using x::ImplementType<ILogicElement, GameObject>::ImplementType;

    virtual bool GetValue() { return false; }
    // Triggers as if the element's condition had just been met; only sensors react.
    virtual void Fire() {}

    static void DescribeClass(x::StdClass& cls);
};

// A game object that tells how much it is in a named state, from 0 to 1; a plain one
// weighs every name 0.
class IStateMachine : public x::ImplementType<IStateMachine, GameObject> {
public:
    using x::ImplementType<IStateMachine, GameObject>::ImplementType;

    virtual float GetStateWeight(const std::u16string& name)
    {
        (void)name;
        return 0;
    }
    // A word-sized query that every machine answers with 0.
    virtual uintptr_t Query(uintptr_t argument)
    {
        (void)argument;
        return 0;
    }

    static void DescribeClass(x::StdClass& cls);
};

} // namespace g

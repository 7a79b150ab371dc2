#pragma once
#include "base/xSmartPtr.h"
#include "base/xStream.h"

#include <cstdint>

namespace zo::NetMsg {

// Everything that travels between a client and a server. A receiving transport reads the
// type id itself, asks the registry for an object of that id and lets it read the rest;
// Write puts the id first so that the other side can do the same.
class Message : public x::RefCount {
public:
    ~Message() override = default;

    virtual uint32_t GetType() const = 0;
    // Reads the fields that follow the type id. Nobody looks at the answer: a message
    // that ran short is delivered with the fields it got.
    virtual bool Read(x::Stream& stream) = 0;
    virtual void Write(x::Stream& stream) = 0;
    // What the receiving program does with the message.
    virtual void Process() {}
};

} // namespace zo::NetMsg

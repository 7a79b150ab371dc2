#pragma once
#include "game/protocol/fields.h"
#include "game/protocol/message.h"

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// Gives every field of a message a value that differs from its initial one and from
// its neighbours', and every list one to three elements: texts are never empty, counts
// small, packed counts past the one-byte form.
class FieldFiller : public snMsg::FieldVisitor {
public:
    bool IsReading() const override { return true; }   // so that lists grow elements

protected:
    bool Visit(const snMsg::FieldRef& field) override;
    uint64_t Consumed() const override { return n_; }

private:
    uint32_t n_ = 0;
};

// Every field as labelled text, the secret ones included.
class FieldDump : public snMsg::FieldLogger {
protected:
    bool Visit(const snMsg::FieldRef& field) override;
};

void Fill(snMsg::Message& message);
std::vector<snMsg::FieldLine> Dump(snMsg::Message& message);

// The message written, unscrambled, with the packed id taken off the front.
std::vector<uint8_t> Body(snMsg::Message& message);
// The same with the target state in front, as Read expects it.
std::vector<uint8_t> Readable(snMsg::Message& message);

enum class Outcome { Ok, Quiet, Throws };
// Reads the bytes (target state and body) into the message.
Outcome ReadInto(snMsg::Message& message, const std::vector<uint8_t>& bytes);
const char* OutcomeName(Outcome outcome);

} // namespace test

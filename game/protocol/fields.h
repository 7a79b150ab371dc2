#pragma once
#include "game/physics/fixed.h"
#include "game/protocol/wire.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

namespace snMsg {

// Every message class declares its body once, as one call per field in wire order:
//
//     void Fields(FieldVisitor& f) override
//     {
//         f.Byte(u"table", table, kThrow);
//         f.Text(u"player", player);
//     }
//
// Reading, writing and the field log are visitors over that declaration, so the three
// can never disagree about order, kinds or names. The last argument says what a field
// that cannot be read does to the read: kStop ends it quietly (the fields not read keep
// their initial values), kThrow raises x::LightException "cannot read".

enum class Missing : uint8_t { Stop, Throw };
constexpr Missing kStop = Missing::Stop;
constexpr Missing kThrow = Missing::Throw;

// What happens to a list element that was cut short: dropped, or kept with what it got.
enum class Partial : uint8_t { Drop, Keep };

enum class FieldKind : uint8_t {
    Int32, Int16, Byte, SignedByte, Float32, FiniteFloat32, Fixed, Double64, Packed,
    Text, StreamString, Triple, DateTime, Block,
};

struct FieldRef {
    const char16_t* name;
    FieldKind kind;
    void* value;   // an object of the kind's in-memory type
    bool secret;   // never logged
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    void Int32(const char16_t* name, int32_t& v, Missing m = kStop) { Field({name, FieldKind::Int32, &v, false}, m); }
    void Int16(const char16_t* name, int16_t& v, Missing m = kStop) { Field({name, FieldKind::Int16, &v, false}, m); }
    void Byte(const char16_t* name, uint8_t& v, Missing m = kStop) { Field({name, FieldKind::Byte, &v, false}, m); }
    void SignedByte(const char16_t* name, int8_t& v, Missing m = kStop) { Field({name, FieldKind::SignedByte, &v, false}, m); }
    void Float32(const char16_t* name, float& v, Missing m = kStop) { Field({name, FieldKind::Float32, &v, false}, m); }
    // A float that outside data may not make infinite or NaN: such a value fails the read.
    void FiniteFloat32(const char16_t* name, float& v, Missing m = kStop) { Field({name, FieldKind::FiniteFloat32, &v, false}, m); }
    void Fixed(const char16_t* name, g::Fixed& v, Missing m = kStop) { Field({name, FieldKind::Fixed, &v, false}, m); }
    void Double64(const char16_t* name, double& v, Missing m = kStop) { Field({name, FieldKind::Double64, &v, false}, m); }
    void Packed(const char16_t* name, uint32_t& v, Missing m = kStop) { Field({name, FieldKind::Packed, &v, false}, m); }
    void Text(const char16_t* name, std::u16string& v, Missing m = kStop) { Field({name, FieldKind::Text, &v, false}, m); }
    void SecretText(const char16_t* name, std::u16string& v, Missing m = kStop) { Field({name, FieldKind::Text, &v, true}, m); }
    void StreamString(const char16_t* name, std::u16string& v, Missing m = kStop) { Field({name, FieldKind::StreamString, &v, false}, m); }
    void Triple(const char16_t* name, g::FixedVector& v, Missing m = kStop) { Field({name, FieldKind::Triple, &v, false}, m); }
    void DateTime(const char16_t* name, SystemTime& v, Missing m = kStop) { Field({name, FieldKind::DateTime, &v, false}, m); }
    void Block(const char16_t* name, std::vector<uint8_t>& v, Missing m = kStop) { Field({name, FieldKind::Block, &v, false}, m); }

    // int32 count, then the elements. The count decides how many elements a reader tries,
    // never how much it allocates: every element takes bytes or fails, so a count larger
    // than the data ends the list at the end of the data.
    template <class T, class F>
    void List(const char16_t* name, std::vector<T>& items, Missing countMissing, F&& element, Partial partial = Partial::Drop)
    {
        if (stopped_)
            return;
        int32_t count = static_cast<int32_t>(items.size());
        Field({name, FieldKind::Int32, &count, false}, countMissing);
        if (stopped_)
            return;
        if (!IsReading()) {
            for (size_t i = 0; i < items.size(); ++i) {
                Enter(name, static_cast<int32_t>(i));
                element(*this, items[i]);
                Leave();
            }
            return;
        }
        for (int32_t i = 0; i < count && !stopped_; ++i) {
            T item{};
            const uint64_t before = Consumed();
            Enter(name, i);
            element(*this, item);
            Leave();
            // An element that got no byte at all was never on the wire: the list ends before it.
            if (!stopped_ || (partial == Partial::Keep && Consumed() != before))
                items.push_back(std::move(item));
            if (!stopped_ && Consumed() == before)
                stopped_ = true;   // an element that takes nothing would never end the loop
        }
    }

    // The list of texts: int32 count, then the texts.
    void TextList(const char16_t* name, std::vector<std::u16string>& list, Missing countMissing = kStop,
                  Missing elementMissing = kStop)
    {
        List(name, list, countMissing, [elementMissing](FieldVisitor& f, std::u16string& text) {
            f.Text(u"", text, elementMissing);
        });
    }

    // A fixed number of elements (a std::array or a built-in array); the number is not on
    // the wire.
    template <class Items, class F>
        requires std::is_bounded_array_v<Items> || requires { std::tuple_size<Items>::value; }
    void Array(const char16_t* name, Items& items, F&& element)
    {
        for (size_t i = 0; i < std::size(items) && !stopped_; ++i) {
            Enter(name, static_cast<int32_t>(i));
            element(*this, items[i]);
            Leave();
        }
    }

    bool Stopped() const { return stopped_; }
    virtual bool IsReading() const { return false; }

protected:
    // Answers false when the field could not be read.
    virtual bool Visit(const FieldRef& field) = 0;
    virtual void Enter(const char16_t* /*name*/, int32_t /*index*/) {}
    virtual void Leave() {}
    virtual uint64_t Consumed() const { return 0; }
    void Stop() { stopped_ = true; }

private:
    void Field(const FieldRef& field, Missing missing);

    bool stopped_ = false;
};

// Reads fields from a stream positioned at their start.
class FieldReader : public FieldVisitor {
public:
    explicit FieldReader(x::Stream& stream);
    bool IsReading() const override { return true; }

protected:
    bool Visit(const FieldRef& field) override;
    uint64_t Consumed() const override;

private:
    x::Stream& stream_;
    uint64_t start_;
};

// Appends fields to a stream; never fails.
class FieldWriter : public FieldVisitor {
public:
    explicit FieldWriter(x::Stream& stream) : stream_(stream) {}

protected:
    bool Visit(const FieldRef& field) override;

private:
    x::Stream& stream_;
};

// One line of the field log: "clubs[0].name" and its value as text.
struct FieldLine {
    std::u16string label;
    std::u16string value;
    friend bool operator==(const FieldLine&, const FieldLine&) = default;
};

// Collects every field but the secret ones as labelled text.
class FieldLogger : public FieldVisitor {
public:
    const std::vector<FieldLine>& Lines() const { return lines_; }
    static std::u16string ValueText(const FieldRef& field);

protected:
    bool Visit(const FieldRef& field) override;
    void Enter(const char16_t* name, int32_t index) override;
    void Leave() override;

private:
    std::u16string Label(const char16_t* name) const;

    std::vector<FieldLine> lines_;
    std::vector<std::u16string> prefix_;
};

} // namespace snMsg

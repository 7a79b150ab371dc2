#pragma once
#include "base/xSmartPtr.h"

#include <cstdint>
#include <string>

namespace x {
class Stream;
}

namespace x::script {

// Where script values, console variables and commands print: one text, no line end.
// Does nothing until the console environment points it at the console.
using PrintFunction = void (*)(const std::u16string& text);
extern PrintFunction PrintFunc;

// A script value, and the base of every console variable. Set goes through the virtual
// operation of the kind, so an assignment from a script meets the variable's own rules
// (read-only, range, length); a value that equals the stored one changes nothing.
class Var : public RefCount {
public:
    virtual void Print() = 0;
    virtual bool TestAndClearChanged();
    virtual void ReadFrom(Stream& stream) = 0;   // the raw value, then Set
    virtual void SetReadOnly() { readOnly_ = true; }
    virtual void ClearReadOnly() { readOnly_ = false; }
    virtual bool IsReadOnly() const { return readOnly_; }

protected:
    bool changed_ = true;
    bool readOnly_ = false;
};

class IntVar : public Var {
public:
    IntVar() = default;
    explicit IntVar(int32_t value) : value_(value) {}
    static H<Var> Create() { return new IntVar; }

    void Print() override;                     // "%d"
    void ReadFrom(Stream& stream) override;    // 4 bytes, little-endian
    virtual void Set(int32_t value);
    virtual int32_t Get() const { return value_; }

protected:
    int32_t value_ = 0;
};

class BoolVar : public Var {
public:
    BoolVar() = default;
    explicit BoolVar(bool value) : value_(value) {}
    static H<Var> Create() { return new BoolVar; }

    void Print() override;                     // the digit 1 or 0
    void ReadFrom(Stream& stream) override;    // 1 byte
    virtual void Set(bool value);
    virtual bool Get() const { return value_; }

protected:
    bool value_ = false;
};

class RealVar : public Var {
public:
    RealVar() = default;
    explicit RealVar(double value) : value_(value) {}
    static H<Var> Create() { return new RealVar; }

    void Print() override;                     // "%lf": 2.500000
    void ReadFrom(Stream& stream) override;    // 8 bytes, IEEE double
    virtual void Set(double value);            // compared exactly
    virtual double Get() const { return value_; }

protected:
    double value_ = 0;
};

class StringVar : public Var {
public:
    StringVar() = default;
    explicit StringVar(std::u16string value) : value_(std::move(value)) {}
    static H<Var> Create() { return new StringVar; }

    void Print() override;                     // between double quotes
    void ReadFrom(Stream& stream) override;    // a stream string
    virtual void Set(const std::u16string& value);
    virtual std::u16string Get() const { return value_; }

protected:
    std::u16string value_;
};

} // namespace x::script

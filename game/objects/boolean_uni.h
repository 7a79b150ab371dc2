#pragma once
#include "game/objects/logic_interfaces.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace g {

// The register-program element: its inputs' bits followed by result bits, and a program
// of bit operations applied in order; its value is the register's last bit. The program
// built at Init copies the first input, so the value is that input's, whatever Formula
// says: the formula is kept, saved and loaded, never read.
class BooleanUni : public x::ImplementType<BooleanUni, ILogicElement> {
public:
    // A growable row of bits, bit i in word i / 32 at bit i % 32.
    struct BitRegister {
        uint32_t count = 0;
        std::vector<uint32_t> words;

        void Resize(uint32_t bits);
        bool Get(uint32_t bit) const;
        void Set(uint32_t bit, bool on);
    };

    // One step of the program: the destination bit takes the source bit's value.
    class BoolOperation {
    public:
        BoolOperation(uint32_t source, uint32_t destination) : source(source), destination(destination) {}
        virtual ~BoolOperation() = default;
        virtual void Apply(BitRegister& bits) const;

        uint32_t source;
        uint32_t destination;
    };

    BooleanUni() = default;
    BooleanUni(const BooleanUni&) = delete;
    BooleanUni& operator=(const BooleanUni&) = delete;

    // Each call appends one result bit and its operation (nothing without inputs).
    void Init() override;
    void Update() override;
    bool GetValue() override { return value_; }

    const BitRegister& GetRegister() const { return register_; }
    size_t GetOperationCount() const { return operations_.size(); }

    static void CreateStaticClass(x::StdClass& cls) { DescribeClass(cls); }
    static void DescribeClass(x::StdClass& cls);

    std::vector<x::H<ILogicElement>> Inputs;
    std::u16string Formula;

private:
    BitRegister register_;
    uint32_t inputBits_ = 0;
    std::vector<std::unique_ptr<BoolOperation>> operations_;
    bool value_ = false;
};

} // namespace g

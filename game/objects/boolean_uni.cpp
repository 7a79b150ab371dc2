/*
 * Computes a boolean by running a list of operations over a row of bits. Init reserves the input
 * bits and adds a result bit with the operation that fills it. Update loads the inputs, runs the
 * operations and takes the last bit as the value. Inputs must be filled before Init, or no
 * operation is added and the value stays false.
 */
#include "game/objects/boolean_uni.h"

namespace g {

void BooleanUni::BitRegister::Resize(uint32_t bits)
{
    count = bits;
    // Rounds up to whole words: 32 bits take 1 word, 33 take 2. Words already there keep their
    // bits and new ones start at zero.
    words.resize((size_t(bits) + 31) / 32, 0);
}

bool BooleanUni::BitRegister::Get(uint32_t bit) const
{
    // A bit past the end reads as false; the range test comes first so that words is not indexed
    // there.
    return bit < count && (words[bit / 32] >> (bit % 32) & 1u) != 0;
}

void BooleanUni::BitRegister::Set(uint32_t bit, bool on)
{
    if (bit >= count)
        return;
    if (on)
        words[bit / 32] |= 1u << (bit % 32);
    else
        words[bit / 32] &= ~(1u << (bit % 32));
}

void BooleanUni::BoolOperation::Apply(BitRegister& bits) const { bits.Set(destination, bits.Get(source)); }

void BooleanUni::Init()
{
    if (Inputs.empty())
        return;
    const uint32_t inputs = uint32_t(Inputs.size());
    if (register_.count < inputs)
        register_.Resize(inputs);
    // Fixed by the first Init. With 3 inputs it is 3, the first result goes to bit 3, and a second
    // Init adds bit 4.
    if (inputBits_ == 0)
        inputBits_ = inputs;
    register_.Resize(register_.count + 1);
    operations_.push_back(std::make_unique<BoolOperation>(0, register_.count - 1));
}

void BooleanUni::Update()
{
    value_ = false;
    if (operations_.empty())
        return;
    // Only the bits the program was built with are inputs; later inputs would overwrite
    // results.
    for (uint32_t i = 0; i < inputBits_ && i < Inputs.size(); ++i)
        register_.Set(i, Inputs[i] && Inputs[i]->GetValue());
    for (const std::unique_ptr<BoolOperation>& operation : operations_)
        operation->Apply(register_);
    value_ = register_.Get(register_.count - 1);
}

void BooleanUni::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"BooleanUni", &x::NewObject<BooleanUni>);
    cls.AddChildHandleList(u"Inputs", &BooleanUni::Inputs);
    cls.AddPublicProperty(u"Formula", &BooleanUni::Formula);
    cls.AddBase(ILogicElement::GetStaticClass());
}

} // namespace g

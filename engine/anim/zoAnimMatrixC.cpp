/*
 * Animates a matrix cell by cell, with one float control for each element. Controls lie row by
 * row, so index i stands for row i / 4 and column i % 4 in Update and in both parts of ReadXml.
 * Update pulls the current values, which also advances the controls, and the time, speed and cycle
 * methods address all the controls together.
 */
#include "engine/anim/zoAnimMatrixC.h"

#include "base/xClone.h"
#include "base/xMathText.h"
#include "base/xStr.h"
#include "base/xml/xXmlDocument.h"

#include <algorithm>

namespace zo {

namespace {

// Keeps the element index within 0 to 15: a row of 7 becomes 3, and -2 becomes 0.
int32_t CellIndex(const std::u16string& text)
{
    return std::clamp(x::ToInt(text), 0, 3);
}

} // namespace

AnimMatrixC::AnimMatrixC(const AnimMatrixC& other) : x::ImplementType<AnimMatrixC, MatrixC>(other)
{
    // Assignment shares the curves but keeps the target's speed, so the copy runs at normal speed
    // whatever the source was set to.
    for (int i = 0; i < kElements; ++i)
        elements_[i] = other.elements_[i];
}

void AnimMatrixC::Update()
{
    x::Matrix4x4& matrix = Matrix();
    // A control advances at most once a frame, so a second Update in the same frame does not move
    // the animation further.
    for (int i = 0; i < kElements; ++i)
        matrix.m[i / 4][i % 4] = elements_[i].GetValue();
    MarkChanged();
}

void AnimMatrixC::Reset()
{
    Matrix() = x::Matrix4x4::Identity;
    for (AnimControl<float>& element : elements_)
        element.SetOffset(0.0f);
}

void AnimMatrixC::SetPlaybackSpeed(float speed)
{
    for (AnimControl<float>& element : elements_)
        element.SetPlaybackSpeed(speed);
}

float AnimMatrixC::GetPlaybackSpeed() const
{
    float sum = 0;
    for (const AnimControl<float>& element : elements_)
        sum += element.GetPlaybackSpeed();
    return sum / kElements;
}

void AnimMatrixC::SetTime(float time)
{
    // Each control clamps the time into 0 to 1, so 2.5 is stored as 1; its value follows at the
    // next advance.
    for (AnimControl<float>& element : elements_)
        element.SetTimeProperty(time);
}

float AnimMatrixC::GetTime()
{
    float sum = 0;
    for (AnimControl<float>& element : elements_)
        sum += element.GetTime();
    // Idle controls count as 0: one of sixteen playing at 0.8 gives 0.05.
    return sum / kElements;
}

void AnimMatrixC::SetCycle(bool on)
{
    // This reaches only the curve now playing in each control. The flag sits on the curve, so
    // copies sharing that curve change too.
    for (AnimControl<float>& element : elements_)
        element.SetCycle(on);
}

void AnimMatrixC::ReadXml(const x::xml::Tag& tag)
{
    for (const x::xml::Attribute& attribute : tag.attributes) {
        if (attribute.name == u"offset") {
            x::Parser parser(attribute.value);
            x::Matrix4x4 offsets;
            x::ReadMatrix4x4(parser, offsets);
            for (int i = 0; i < kElements; ++i)
                elements_[i].SetOffset(offsets.m[i / 4][i % 4]);
        } else {
            x::xml::ErrorUnknownAttribute(attribute);
        }
    }
    for (const x::H<x::xml::Tag>& cell : tag.children) {
        if (cell->name != u"cell") {
            x::xml::ErrorUnknownTag(*cell);
            continue;
        }
        // A missing row or col means 0. Row 1 and col 2 select element 6.
        int32_t row = 0, col = 0;
        for (const x::xml::Attribute& attribute : cell->attributes) {
            if (attribute.name == u"row")
                row = CellIndex(attribute.value);
            else if (attribute.name == u"col")
                col = CellIndex(attribute.value);
            else
                x::xml::ErrorUnknownAttribute(attribute);
        }
        for (const x::H<x::xml::Tag>& anim : cell->children) {
            // This "anim" is a whole control, whose own "anim" children are the curves. A second
            // one in the same cell reads into the same control.
            if (anim->name == u"anim")
                elements_[row * 4 + col].ReadXml(*anim);
            else
                x::xml::ErrorUnknownTag(*anim);
        }
    }
}

x::ManipulatedObject* AnimMatrixC::Clone() const
{
    return x::CloneObject(this);
}

void AnimMatrixC::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"AnimMatrixC", &x::NewObject<AnimMatrixC>);
}

} // namespace zo

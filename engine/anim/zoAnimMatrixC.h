#pragma once
#include "engine/anim/zoAnimControl.h"
#include "engine/anim/zoMatrixC.h"

namespace zo {

// A matrix whose sixteen elements are each played by a float control; element r * 4 + c
// drives row r, column c. Saved, it is the plain chunk 901 of the matrix of its last
// update. Its class description has no base, so the reflection does not take it for a
// "MatrixC".
class AnimMatrixC : public x::ImplementType<AnimMatrixC, MatrixC> {
public:
    static constexpr int kElements = 16;

    AnimMatrixC() = default;
    // Copies the matrix, counts as changed and assigns the sixteen controls, which keep
    // their own playback speed.
    AnimMatrixC(const AnimMatrixC& other);
    AnimMatrixC& operator=(const AnimMatrixC&) = default;

    void Update() override;
    // The identity, and every element's offset 0: the next update gives the zero matrix
    // unless an element plays.
    void Reset() override;
    bool IsStatic() const override { return false; }
    void SetPlaybackSpeed(float speed) override;
    float GetPlaybackSpeed() const override;   // the mean of the elements'
    void SetTime(float time) override;
    float GetTime() override;                  // the mean of the elements'
    void SetCycle(bool on) override;
    // "animMatrix": "offset" gives every element its offset; each "cell" (row and col
    // clamped into 0..3) hands its "anim" children to its element's own reader.
    void ReadXml(const x::xml::Tag& tag) override;

    AnimControl<float>& GetElement(int index) { return elements_[index]; }

    x::ManipulatedObject* Clone() const override;

    static void CreateStaticClass(x::StdClass& cls) { DescribeClass(cls); }
    static void DescribeClass(x::StdClass& cls);

private:
    AnimControl<float> elements_[kElements];
};

} // namespace zo

#pragma once
#include "base/xSmartPtr.h"
#include "engine/frame/zoAutoUpdateObject.h"
#include "engine/frame/zoFrameTime.h"

#include <cstdint>
#include <vector>

namespace zo {

// What a frame of an animation carries: how long it is shown.
class FAnimItem {
public:
    float GetFrameDelay() const { return frameDelay_; }
    void SetFrameDelay(float seconds) { frameDelay_ = seconds; }

private:
    float frameDelay_ = 0;
};

// A source that names the frame to show now.
template <class T>
class FBaseAnim : public x::RefCount {
public:
    virtual void Restart() = 0;
    virtual T* GetCurrent() = 0;
    virtual x::H<FBaseAnim<T>> Clone() const = 0;
};

// Frames shown one after the other, each for its own delay; it advances by the frame
// clock at most once a program frame, when its current frame is first asked for.
template <class T>
class FAnim : public AutoUpdateObjectConst, public FBaseAnim<T> {
public:
    void Restart() override
    {
        elapsed_ = 0;
        loopsDone_ = 0;
        if (!frames_.empty())
            current_ = 0;
    }

    T* GetCurrent() override
    {
        if (current_ == -1)
            return nullptr;
        if (current_ >= static_cast<int32_t>(frames_.size())) {
            current_ = -1;
            return nullptr;
        }
        UpdateIfNeeded();
        return current_ == -1 ? nullptr : frames_[static_cast<size_t>(current_)].GetPtr();
    }

    x::H<FBaseAnim<T>> Clone() const override { return x::H<FBaseAnim<T>>(new FAnim<T>(*this)); }

    void Update() override
    {
        AutoUpdateObjectConst::Update();
        Advance(FrameTime);
    }

    // One step of the given seconds.
    void Advance(float seconds)
    {
        const int32_t count = static_cast<int32_t>(frames_.size());
        if (current_ < 0 || current_ >= count)
            return;
        elapsed_ += seconds;
        if (!(elapsed_ > DelayOf(current_)))
            return;
        for (;;) {
            const int32_t i = current_;
            elapsed_ -= DelayOf(i);
            current_ = i + 1;
            if (current_ >= count) {
                if (loopCount_ < 1 && !infiniteLoops_) {
                    current_ = i;
                    return;
                }
                ++loopsDone_;
                if (!infiniteLoops_ && loopsDone_ >= loopCount_) {
                    current_ = i;
                    return;
                }
                current_ = 0;
                elapsed_ = 0;   // the time left over at the wrap is dropped
            }
            if (!(DelayOf(current_) < elapsed_))
                return;
        }
    }

    std::vector<x::H<T>>& GetFrames() { return frames_; }
    const std::vector<x::H<T>>& GetFrames() const { return frames_; }
    void SetLoops(int32_t count, bool infinite)
    {
        loopCount_ = count;
        infiniteLoops_ = infinite;
    }
    int32_t GetLoopCount() const { return loopCount_; }
    bool IsInfinite() const { return infiniteLoops_; }
    int32_t GetCurrentIndex() const { return current_; }
    void SetCurrentIndex(int32_t index) { current_ = index; }
    float GetElapsed() const { return elapsed_; }

private:
    // A negative (or not-a-number) delay from a file counts as 0, so that the steps
    // always move time forward and end.
    float DelayOf(int32_t index) const
    {
        const T* frame = frames_[static_cast<size_t>(index)].GetPtr();
        const float delay = frame ? frame->GetFrameDelay() : 0.0f;
        return delay > 0 ? delay : 0.0f;
    }

    std::vector<x::H<T>> frames_;
    bool infiniteLoops_ = false;
    int32_t loopCount_ = 0;
    int32_t current_ = -1;
    float elapsed_ = 0;
    int32_t loopsDone_ = 0;
};

// The animations of one texture and the one that plays (-1: none).
template <class T>
class FAnimControl {
public:
    std::vector<x::H<FBaseAnim<T>>>& GetAnims() { return anims_; }
    const std::vector<x::H<FBaseAnim<T>>>& GetAnims() const { return anims_; }
    int32_t GetActive() const { return active_; }
    void SetActive(int32_t index) { active_ = index; }
    // The active animation, or null; an index outside the list is forgotten.
    FBaseAnim<T>* GetActiveAnim()
    {
        if (active_ == -1)
            return nullptr;
        if (active_ < 0 || active_ >= static_cast<int32_t>(anims_.size())) {
            active_ = -1;
            return nullptr;
        }
        return anims_[static_cast<size_t>(active_)].GetPtr();
    }
    void Clear()
    {
        anims_.clear();
        active_ = -1;
    }

private:
    std::vector<x::H<FBaseAnim<T>>> anims_;
    int32_t active_ = -1;
};

} // namespace zo

#pragma once
#include "base/xClassBuilder.h"
#include "base/xQuaternion.h"
#include "base/xSmartPtr.h"
#include "base/xStream.h"
#include "base/xVector.h"
#include "engine/anim/zoAnimBlender.h"
#include "engine/scene/zoNode.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zo {

// A recording of how one object moves or animates: sampled at an interval while it is
// recorded, interpolated onto the object while it is played. One clock serves both, so a
// channel is used for one of the two at a time.
class ReplayChannel : public x::ImplementType<ReplayChannel> {
public:
    // Samples the target once the interval has passed since the last key.
    virtual void Record(float frameTime) = 0;
    virtual void Seek(float time) = 0;
    // Moves the play position by the frame time (negative plays backwards) and puts the
    // interpolated sample on the target.
    virtual void Play(float frameTime) = 0;
    virtual void Clear() = 0;
    // An object of another class than the channel drives leaves it without target.
    virtual void SetTarget(x::ManipulatedObject* object) = 0;
    virtual void Write(x::Stream& stream) = 0;
    // Appends the keys read to those already there, once the whole channel was read.
    virtual void Read(x::Stream& stream) = 0;

    static void DescribeClass(x::StdClass& cls);
};

// The keys of a channel in time order and the play position among them. Play moves the
// current key from where it was, so a frame costs the same whatever the track's length;
// only Seek walks from the first key.
template <class Key>
class ReplayKeyTrack {
public:
    // Steps of the play position this small leave the current key where it is, and keys
    // this close in time count as one.
    static constexpr float kDeadBand = 0.0001f;
    static constexpr float kDefaultInterval = 0.1f;
    static constexpr size_t kNone = size_t(-1);

    struct Segment {
        const Key* k0;
        const Key* k1;
        float t;
    };

    // What a stream held, kept apart until all of it was read.
    struct Loaded {
        float clock = 0;
        std::vector<Key> keys;
        float interval = kDefaultInterval;
        float accumulated = 0;
    };

    void Append(Key key, float elapsed)
    {
        clock_ += elapsed;
        key.time = clock_;
        keys_.push_back(std::move(key));
    }

    // True (with the time since the last key) when a key is due after this frame.
    bool Due(float frameTime, float& elapsed)
    {
        accumulated_ += frameTime;
        if (accumulated_ < interval_)
            return false;
        elapsed = accumulated_;
        accumulated_ = 0;
        return true;
    }

    void Seek(float time)
    {
        clock_ = time;
        if (keys_.empty()) {
            current_ = kNone;
            return;
        }
        current_ = 0;
        while (current_ + 1 < keys_.size() && keys_[current_ + 1].time < time)
            ++current_;
    }

    void Advance(float frameTime)
    {
        clock_ += frameTime;
        if (current_ == kNone)
            return;
        if (frameTime > kDeadBand) {
            while (current_ + 1 < keys_.size() && keys_[current_ + 1].time < clock_)
                ++current_;
        } else if (frameTime < -kDeadBand) {
            while (current_ > 0 && keys_[current_].time > clock_)
                --current_;
        }
    }

    std::optional<Segment> GetSegment() const
    {
        if (current_ == kNone || current_ >= keys_.size())
            return std::nullopt;
        const Key& k0 = keys_[current_];
        const Key& k1 = current_ + 1 < keys_.size() ? keys_[current_ + 1] : k0;
        float t = 0;
        const float span = k1.time - k0.time;
        if (span > kDeadBand || span < -kDeadBand) {
            t = (clock_ - k0.time) / span;
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
        }
        return Segment{&k0, &k1, t};
    }

    void Clear()
    {
        keys_.clear();
        clock_ = 0;
        current_ = kNone;
    }

    void Write(x::Stream& stream) const
    {
        stream << clock_;
        stream.WritePackedCount(static_cast<uint32_t>(keys_.size()));
        for (const Key& key : keys_)
            key.WriteTo(stream);
        stream << interval_ << accumulated_;
    }

    // Every count is held against the bytes that remain before a key is made; a stream
    // error leaves the track as it was.
    static Loaded Parse(x::Stream& stream)
    {
        Loaded loaded;
        stream >> loaded.clock;
        const uint32_t count = stream.ReadCount(Key::kMinBytes);
        for (uint32_t i = 0; i < count; ++i)
            loaded.keys.push_back(Key::ReadFrom(stream));
        stream.ExpectBytes(8);
        stream >> loaded.interval >> loaded.accumulated;
        return loaded;
    }

    void Take(Loaded&& loaded)
    {
        clock_ = loaded.clock;
        keys_.insert(keys_.end(), std::make_move_iterator(loaded.keys.begin()),
                     std::make_move_iterator(loaded.keys.end()));
        interval_ = loaded.interval;
        accumulated_ = loaded.accumulated;
    }

    const std::vector<Key>& GetKeys() const { return keys_; }
    float GetClock() const { return clock_; }
    // kNone, or the index of the key at or before the play position.
    size_t GetCurrent() const { return current_; }
    float GetInterval() const { return interval_; }
    void SetInterval(float interval) { interval_ = interval; }
    float GetAccumulated() const { return accumulated_; }

private:
    std::vector<Key> keys_;
    float clock_ = 0;
    size_t current_ = kNone;
    float interval_ = kDefaultInterval;
    float accumulated_ = 0;
};

// A sample of a node's placement.
struct TransformReplayKey {
    static constexpr uint32_t kMinBytes = 44;

    void WriteTo(x::Stream& stream) const;
    static TransformReplayKey ReadFrom(x::Stream& stream);

    float time = 0;
    x::Vector3_<float> position;
    x::Quat rotation;
    x::Vector3_<float> scale{1, 1, 1};
};

// A sample of a blender: (weight, phase) of every channel, in the blender's list order.
struct BlenderReplayKey {
    static constexpr uint32_t kMinBytes = 5;   // the time and a one-byte sample count

    void WriteTo(x::Stream& stream) const;
    static BlenderReplayKey ReadFrom(x::Stream& stream);

    float time = 0;
    std::vector<std::pair<float, float>> samples;
};

// Records and plays a node's placement through its matrix controller: the rotation
// interpolated on the sphere, position and scale along straight lines.
class TransformReplayChannel : public x::ImplementType<TransformReplayChannel, ReplayChannel> {
public:
    using Track = ReplayKeyTrack<TransformReplayKey>;

    void Record(float frameTime) override;
    void Seek(float time) override { track_.Seek(time); }
    void Play(float frameTime) override;
    void Clear() override { track_.Clear(); }
    void SetTarget(x::ManipulatedObject* object) override;
    void Write(x::Stream& stream) override { track_.Write(stream); }
    void Read(x::Stream& stream) override { track_.Take(Track::Parse(stream)); }

    Node* GetTarget() const { return target_.GetPtr(); }
    Track& GetTrack() { return track_; }
    const Track& GetTrack() const { return track_; }

    static void DescribeClass(x::StdClass& cls);

private:
    x::H<Node> target_;
    Track track_;
};

// Records and plays the weights and phases of a blender's channels. A phase that fell
// between two keys has wrapped past 1 and is interpolated forward through it.
class AnimBlenderReplayChannel : public x::ImplementType<AnimBlenderReplayChannel, ReplayChannel> {
public:
    using Track = ReplayKeyTrack<BlenderReplayKey>;

    void Record(float frameTime) override;
    void Seek(float time) override { track_.Seek(time); }
    void Play(float frameTime) override;
    void Clear() override { track_.Clear(); }
    void SetTarget(x::ManipulatedObject* object) override;
    void Write(x::Stream& stream) override { track_.Write(stream); }
    void Read(x::Stream& stream) override { track_.Take(Track::Parse(stream)); }

    AnimBlender* GetTarget() const { return target_.GetPtr(); }
    Track& GetTrack() { return track_; }
    const Track& GetTrack() const { return track_; }

    static void DescribeClass(x::StdClass& cls);

private:
    x::H<AnimBlender> target_;
    Track track_;
};

} // namespace zo

#pragma once
// Header-only: the suites that use it link the devices library themselves.
#include "engine/devices/zoSoundScene.h"

#include <string>
#include <vector>

namespace test {

// A camera the listener follows, standing where the test puts it; the current camera
// while it lives.
class RecordingSoundCamera : public zo::SoundCamera {
public:
    RecordingSoundCamera() { zo::SetSoundCamera(this); }
    ~RecordingSoundCamera() override { zo::SetSoundCamera(nullptr); }
    RecordingSoundCamera(const RecordingSoundCamera&) = delete;
    RecordingSoundCamera& operator=(const RecordingSoundCamera&) = delete;

    x::Vector3_<float> GetEyePosition() const override { return eye; }
    x::Vector3_<float> GetTarget() const override { return target; }

    x::Vector3_<float> eye;
    x::Vector3_<float> target{0, 0, 1};
};

// The debug panel, keeping what is drawn on it; the panel exists while this lives.
class RecordingSoundPanel : public zo::SoundDebugPanel {
public:
    struct Circle {
        x::Vector3_<float> centre;
        float radius;
        int32_t segments;
        int32_t axis;
        x::Color4_<float> colour;
        bool diameter;
    };
    struct Label {
        x::Vector3_<float> position;
        std::u16string text;
    };

    RecordingSoundPanel() { zo::SetSoundDebugPanel(this); }
    ~RecordingSoundPanel() override { zo::SetSoundDebugPanel(nullptr); }
    RecordingSoundPanel(const RecordingSoundPanel&) = delete;
    RecordingSoundPanel& operator=(const RecordingSoundPanel&) = delete;

    void AddText(const std::u16string& line) override { lines.push_back(line); }
    void DrawText(const x::Vector3_<float>& position, const std::u16string& text) override
    {
        labels.push_back({position, text});
    }
    void DrawCircle(const x::Vector3_<float>& centre, float radius, int32_t segments, int32_t axis,
                    const x::Color4_<float>& colour, bool diameter) override
    {
        circles.push_back({centre, radius, segments, axis, colour, diameter});
    }
    void Clear()
    {
        lines.clear();
        labels.clear();
        circles.clear();
    }

    std::vector<std::u16string> lines;
    std::vector<Label> labels;
    std::vector<Circle> circles;
};

} // namespace test

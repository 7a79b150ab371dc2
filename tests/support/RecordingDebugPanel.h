#pragma once
#include "engine/scene/sff/zoDebugPanel.h"

#include <string>
#include <vector>

namespace test {

// A debug panel that keeps what it is given, installed while it lives.
class RecordingDebugPanel : public zo::DebugPanel {
public:
    struct Line {
        x::Vector3_<float> from, to;
        x::Color4_<float> colour;
    };
    struct Label {
        x::Vector3_<float> point;
        std::u16string text;
    };

    RecordingDebugPanel() : previous_(zo::GetDebugPanel()) { zo::SetDebugPanel(this); }
    ~RecordingDebugPanel() override { zo::SetDebugPanel(previous_); }
    RecordingDebugPanel(const RecordingDebugPanel&) = delete;
    RecordingDebugPanel& operator=(const RecordingDebugPanel&) = delete;

    void AddText(const std::u16string& text) override { texts.push_back(text); }
    void AddLabel(const x::Vector3_<float>& point, const std::u16string& text) override
    {
        labels.push_back({point, text});
    }
    void AddLine(const x::Vector3_<float>& from, const x::Vector3_<float>& to,
                 const x::Color4_<float>& colour) override
    {
        lines.push_back({from, to, colour});
    }
    void Clear()
    {
        texts.clear();
        labels.clear();
        lines.clear();
    }

    std::vector<std::u16string> texts;
    std::vector<Label> labels;
    std::vector<Line> lines;

private:
    zo::DebugPanel* previous_;
};

} // namespace test

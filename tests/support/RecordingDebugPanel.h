/*
 * Captures the calls made to the debug panel as plain lists that a test can read back.
 * Constructing a recorder puts it in the slot behind zo::GetDebugPanel, and destroying it puts the
 * former panel back, so recorders may nest if the last one made goes first. Call order is kept
 * within a list, but not between texts, labels, lines and shapes.
 */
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
    enum class ShapeKind { Sphere, Box, Cylinder };
    struct Shape {
        ShapeKind kind;
        x::Vector3_<float> size;   // sphere: (radius, 0, 0); cylinder: (radius, height, 0)
        x::Matrix4x4 world;
        x::Color4_<float> colour;
    };

    // The initializer reads the slot before the body fills it; the other way round the recorder
    // would save itself as its predecessor.
    RecordingDebugPanel() : previous_(zo::GetDebugPanel()) { zo::SetDebugPanel(this); }
    ~RecordingDebugPanel() override { zo::SetDebugPanel(previous_); }
    // A copy would reinstall the former panel from its own destructor while the original is still
    // recording.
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
    void AddSphere(float radius, const x::Matrix4x4& world, const x::Color4_<float>& colour) override
    {
        shapes.push_back({ShapeKind::Sphere, {radius, 0, 0}, world, colour});
    }
    void AddBox(const x::Vector3_<float>& size, const x::Matrix4x4& world, const x::Color4_<float>& colour) override
    {
        shapes.push_back({ShapeKind::Box, size, world, colour});
    }
    void AddCylinder(float radius, float height, const x::Matrix4x4& world,
                     const x::Color4_<float>& colour) override
    {
        shapes.push_back({ShapeKind::Cylinder, {radius, height, 0}, world, colour});
    }
    // Empties the records but leaves the panel installed, so a test can look at the next frame
    // alone.
    void Clear()
    {
        texts.clear();
        labels.clear();
        lines.clear();
        shapes.clear();
    }

    std::vector<std::u16string> texts;
    std::vector<Label> labels;
    std::vector<Line> lines;
    std::vector<Shape> shapes;

private:
    // Not owned and possibly null; it must outlive the recorder, whose destructor installs it
    // again.
    zo::DebugPanel* previous_;
};

} // namespace test

#pragma once
#include "engine/frame/zoPerformanceScope.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zo {

// The frame profiler: a tree of named sections, each averaged over about the last half
// second with every frame weighted by its own length, printed into the debug panel.
class PerformanceAnalyzerImpl : public PerformanceAnalyzer {
public:
    static constexpr float kWindowLength = 0.5f;
    // Below this a frame's measured length is no measure: the report shows no shares.
    static constexpr float kShortestFrame = 0.0001f;

    struct Node {
        struct Sample {
            float weighted;
            float frameTime;
        };
        // The children by name; std::u16string compares its UTF-16 units.
        using Children = std::map<std::u16string, std::unique_ptr<Node>, std::less<>>;

        float GetAverage() const { return sampleCount == 0 ? 0.0f : weightedSum / timeSum; }
        void AddSample(float dt);

        float current = 0;
        std::deque<Sample> samples;   // newest first
        float weightedSum = 0;
        float windowLength = kWindowLength;
        float timeSum = 0;
        int32_t sampleCount = 0;
        int64_t start = 0;
        Children children;

        // The order the sections were opened in last time, so that a frame repeating it
        // finds each child with one comparison of names instead of a search: the name
        // this node is filed under, the sibling opened after it, and for a parent the
        // first and the latest child opened under it (the latest forgotten each frame).
        const std::u16string* name = nullptr;
        Node* openedNext = nullptr;
        Node* firstOpened = nullptr;
        Node* lastOpened = nullptr;
    };

    PerformanceAnalyzerImpl();

    void BeginFrame() override;
    void EndFrame() override;
    void Report() override;
    void BeginSection(const char16_t* name) override;
    void EndSection() override;

    const Node& GetRoot() const { return root_; }
    // The lines Report prints, without a panel.
    std::vector<std::u16string> ReportLines() const;

private:
    Node root_;
    std::vector<Node*> open_;   // innermost last; the root at the bottom
    std::vector<Node*> nodes_;  // every node below the root, each after its parent
    int64_t frameStart_ = 0;
    float lastFrameDuration_ = 0;
    std::u16string line_;   // the report's line being written, its storage kept
};

// Appends `value` as "%.<precision>f" formats it (x::FormatString), precision up to 80,
// with no string of its own: the report writes two numbers a line, every frame.
void AppendFixedNumber(std::u16string& out, double value, int precision);

} // namespace zo

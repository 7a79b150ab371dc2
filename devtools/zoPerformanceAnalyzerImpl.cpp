#include "devtools/zoPerformanceAnalyzerImpl.h"

#include "base/xClock.h"
#include "base/xFormat.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/sff/zoDebugPanel.h"

#include <string_view>

namespace zo {

namespace {

void ResetCurrent(PerformanceAnalyzerImpl::Node& node)
{
    node.current = 0;
    for (auto& [name, child] : node.children)
        ResetCurrent(*child);
}

void AddSamples(PerformanceAnalyzerImpl::Node& node, float dt)
{
    node.AddSample(dt);
    for (auto& [name, child] : node.children)
        AddSamples(*child, dt);
}

void PrintChildren(const PerformanceAnalyzerImpl::Node& node, const std::u16string& indent, float scale,
                   std::vector<std::u16string>& out)
{
    for (const auto& [name, child] : node.children) {
        const float average = child->GetAverage();
        out.push_back(indent + name +
                      x::FormatString(u": %.3lfms (%.2lf%%)", double(average) * 1000.0, double(average * scale)));
        PrintChildren(*child, indent + u"  ", scale, out);
    }
}

} // namespace

void PerformanceAnalyzerImpl::Node::AddSample(float dt)
{
    samples.push_front({current * dt, dt});
    timeSum += dt;
    sampleCount += 1;
    weightedSum += current * dt;
    while (timeSum > windowLength && sampleCount >= 2) {
        timeSum -= samples.back().frameTime;
        weightedSum -= samples.back().weighted;
        --sampleCount;
        samples.pop_back();
    }
}

PerformanceAnalyzerImpl::PerformanceAnalyzerImpl() { open_.push_back(&root_); }

void PerformanceAnalyzerImpl::BeginFrame()
{
    frameStart_ = x::GetTicks();
    ResetCurrent(root_);
}

void PerformanceAnalyzerImpl::BeginSection(const char16_t* name)
{
    const std::u16string_view key(name ? name : u"");
    Node::Children& children = open_.back()->children;
    auto found = children.find(key);
    if (found == children.end())
        found = children.emplace(std::u16string(key), std::make_unique<Node>()).first;
    Node* node = found->second.get();
    node->start = x::GetTicks();
    open_.push_back(node);
}

void PerformanceAnalyzerImpl::EndSection()
{
    if (open_.size() < 2)
        return;
    Node* node = open_.back();
    open_.pop_back();
    node->current += float(GetTimeDelta(node->start, x::GetTicks()));
}

void PerformanceAnalyzerImpl::EndFrame()
{
    EndSection();
    AddSamples(root_, FrameTime);
    lastFrameDuration_ = float(GetTimeDelta(frameStart_, x::GetTicks()));
}

std::vector<std::u16string> PerformanceAnalyzerImpl::ReportLines() const
{
    float coverage = 1, scale = 0;
    if (lastFrameDuration_ > kShortestFrame) {
        float total = 0;
        for (const auto& [name, child] : root_.children)
            total += child->GetAverage();
        // A frame whose sections have no time yet has no shares to give.
        scale = total > 0 ? 100 / total : 0;
        coverage = total / lastFrameDuration_;
    }
    std::vector<std::u16string> lines{x::FormatString(u"PerfCoverage = %.2f%%", double(coverage * 100))};
    PrintChildren(root_, u"", scale, lines);
    return lines;
}

void PerformanceAnalyzerImpl::Report()
{
    DebugPanel* panel = GetDebugPanel();
    if (panel == nullptr)
        return;
    for (const std::u16string& line : ReportLines())
        panel->AddText(line);
}

} // namespace zo

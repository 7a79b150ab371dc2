#include "devtools/zoPerformanceAnalyzerImpl.h"

#include "base/xClock.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/sff/zoDebugPanel.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>

namespace zo {

namespace {

using ProfilerNode = PerformanceAnalyzerImpl::Node;

// The exact value of `magnitude` x 10^precision rounded to a whole number, when that is
// quick to know: below 2^40 the magnitude is a 53-bit whole number over a power of two,
// which times at most 1000 still fits 64 bits. A tie is left to the general path, which
// knows how the formatter breaks it.
bool RoundedFixedUnits(double magnitude, int precision, uint64_t& units)
{
    constexpr uint64_t kScales[] = {1, 10, 100, 1000};
    if (precision < 0 || precision > 3 || !(magnitude < 0x1p40))
        return false;
    constexpr uint64_t kFraction = (uint64_t(1) << 52) - 1;
    const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
    const int exponent = int(bits >> 52);
    const uint64_t mantissa = exponent == 0 ? bits & kFraction : (bits & kFraction) | (uint64_t(1) << 52);
    // magnitude = mantissa / 2^right, and right is at least 13 below 2^40.
    const int right = 1075 - (exponent == 0 ? 1 : exponent);
    const uint64_t scaled = mantissa * kScales[precision];
    if (right >= 64) {
        units = 0;   // scaled < 2^63: less than half a unit
        return true;
    }
    const uint64_t half = uint64_t(1) << (right - 1);
    const uint64_t rest = scaled & ((half << 1) - 1);
    if (rest == half)
        return false;
    units = (scaled >> right) + (rest > half ? 1 : 0);
    return true;
}

// The general path: what the formatter writes for a finite magnitude.
void AppendFixedDigits(std::u16string& out, double magnitude, int precision)
{
    // The largest double has 309 digits before the point.
    constexpr int kMostPlaces = 80;
    char digits[320 + kMostPlaces];
    const int places = precision < 0 ? 6 : std::min(precision, kMostPlaces);
    const char* end = std::to_chars(digits, std::end(digits), magnitude, std::chars_format::fixed, places).ptr;
    for (const char* c = digits; c != end; ++c)
        out += char16_t(static_cast<unsigned char>(*c));
}

// Whether the zero-ended `name` is `stored`, in one pass. Stored names hold no 0: they
// were zero-ended names themselves.
bool IsSectionName(const std::u16string& stored, const char16_t* name)
{
    for (const char16_t unit : stored)
        if (*name++ != unit)
            return false;
    return *name == 0;
}

void ResetProfilerNodes(ProfilerNode& node)
{
    node.current = 0;
    node.lastOpened = nullptr;
}

// Hands `emit` one line for every node below `node`, depth first in map order, each built
// in `line`: the indent, the name and ": %.3lfms (%.2lf%%)" of its average.
template <class Emit>
void EmitProfilerChildLines(const ProfilerNode& node, size_t indent, float scale, std::u16string& line, Emit& emit)
{
    for (const auto& [name, child] : node.children) {
        const float average = child->GetAverage();
        line.assign(indent, u' ');
        line += name;
        line += u": ";
        AppendFixedNumber(line, double(average) * 1000.0, 3);
        line += u"ms (";
        AppendFixedNumber(line, double(average * scale), 2);
        line += u"%)";
        emit(line);
        EmitProfilerChildLines(*child, indent + 2, scale, line, emit);
    }
}

template <class Emit>
void EmitProfilerReport(const ProfilerNode& root, float lastFrameDuration, std::u16string& line, Emit emit)
{
    float coverage = 1, scale = 0;
    if (lastFrameDuration > PerformanceAnalyzerImpl::kShortestFrame) {
        float total = 0;
        for (const auto& [name, child] : root.children)
            total += child->GetAverage();
        // A frame whose sections have no time yet has no shares to give.
        scale = total > 0 ? 100 / total : 0;
        coverage = total / lastFrameDuration;
    }
    line.assign(u"PerfCoverage = ");
    AppendFixedNumber(line, double(coverage * 100), 2);
    line += u'%';
    emit(line);
    EmitProfilerChildLines(root, 0, scale, line, emit);
}

} // namespace

void AppendFixedNumber(std::u16string& out, double value, int precision)
{
    if (std::signbit(value))
        out += u'-';
    if (!std::isfinite(value)) {
        out += std::isnan(value) ? u"nan" : u"inf";
        return;
    }
    uint64_t units = 0;
    if (!RoundedFixedUnits(std::fabs(value), precision, units)) {
        AppendFixedDigits(out, std::fabs(value), precision);
        return;
    }
    // Written from the last digit back.
    char16_t text[32];
    char16_t* first = std::end(text);
    for (int place = 0; place < precision; ++place, units /= 10)
        *--first = char16_t(u'0' + units % 10);
    if (precision > 0)
        *--first = u'.';
    do {
        *--first = char16_t(u'0' + units % 10);
        units /= 10;
    } while (units != 0);
    out.append(first, size_t(std::end(text) - first));
}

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
    ResetProfilerNodes(root_);
    for (Node* node : nodes_)
        ResetProfilerNodes(*node);
}

void PerformanceAnalyzerImpl::BeginSection(const char16_t* name)
{
    if (name == nullptr)
        name = u"";
    Node* parent = open_.back();
    // Only a child of this parent is ever guessed, so a name that matches is the child.
    Node* node = parent->lastOpened ? parent->lastOpened->openedNext : parent->firstOpened;
    if (node == nullptr || !IsSectionName(*node->name, name)) {
        const std::u16string_view key(name);
        auto found = parent->children.find(key);
        if (found == parent->children.end()) {
            found = parent->children.emplace(std::u16string(key), std::make_unique<Node>()).first;
            found->second->name = &found->first;
            nodes_.push_back(found->second.get());
        }
        node = found->second.get();
    }
    if (parent->lastOpened)
        parent->lastOpened->openedNext = node;
    else
        parent->firstOpened = node;
    parent->lastOpened = node;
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
    root_.AddSample(FrameTime);
    for (Node* node : nodes_)
        node->AddSample(FrameTime);
    lastFrameDuration_ = float(GetTimeDelta(frameStart_, x::GetTicks()));
}

std::vector<std::u16string> PerformanceAnalyzerImpl::ReportLines() const
{
    std::vector<std::u16string> lines;
    std::u16string line;
    EmitProfilerReport(root_, lastFrameDuration_, line, [&](const std::u16string& text) { lines.push_back(text); });
    return lines;
}

void PerformanceAnalyzerImpl::Report()
{
    DebugPanel* panel = GetDebugPanel();
    if (panel == nullptr)
        return;
    EmitProfilerReport(root_, lastFrameDuration_, line_, [panel](const std::u16string& text) { panel->AddText(text); });
}

} // namespace zo

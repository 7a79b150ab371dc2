#include "engine/scene/sff/zoDebugPanel.h"

#include <utility>

namespace zo {

namespace {
DebugPanel* g_debugPanel = nullptr;

// A frame whose lines nobody draws (no scene pass, a test) stops queueing here: a few
// hundred boxes is what a frame shows.
constexpr size_t kMaxQueuedDebugLines = 12 * 4096;
std::vector<DebugLine> g_debugLines;
} // namespace

DebugPanel* GetDebugPanel() { return g_debugPanel; }

void SetDebugPanel(DebugPanel* panel) { g_debugPanel = panel; }

void DebugDrawBox(const x::Vector3_<float>& min, const x::Vector3_<float>& max, const x::Color4_<float>& colour)
{
    if (g_debugLines.size() + 12 > kMaxQueuedDebugLines)
        return;
    auto corner = [&](int i) {
        return x::Vector3_<float>((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    };
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit))
                g_debugLines.push_back({corner(i), corner(i | bit), colour});
}

void QueueWorldLine(const x::Vector3_<float>& from, const x::Vector3_<float>& to, const x::Color4_<float>& colour)
{
    if (g_debugLines.size() < kMaxQueuedDebugLines)
        g_debugLines.push_back({from, to, colour});
}

std::vector<DebugLine> TakeDebugLines() { return std::exchange(g_debugLines, {}); }

} // namespace zo

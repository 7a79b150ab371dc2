#include "engine/scene/sff/zoDebugPanel.h"

#include <cmath>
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

void DrawDebugCircle(const x::Vector3_<float>& centre, float radius, int32_t segments, int32_t axis,
                     const x::Color4_<float>& colour, bool diameter)
{
    DebugPanel* panel = GetDebugPanel();
    if (panel == nullptr || segments <= 0 || axis < 0 || axis > 2)
        return;
    const int32_t u = (axis + 1) % 3, v = (axis + 2) % 3;
    auto at = [&](float angle) {
        float point[3] = {centre.x, centre.y, centre.z};
        point[u] += radius * std::cos(angle);
        point[v] += radius * std::sin(angle);
        return x::Vector3_<float>(point[0], point[1], point[2]);
    };
    const float step = 6.2831853f / static_cast<float>(segments);
    x::Vector3_<float> previous = at(0.0f);
    for (int32_t i = 1; i <= segments; ++i) {
        const x::Vector3_<float> next = at(step * static_cast<float>(i));
        panel->AddLine(previous, next, colour);
        previous = next;
    }
    if (diameter)
        panel->AddLine(at(3.14159265f), at(0.0f), colour);
}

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

std::vector<DebugLine> TakeDebugLines() { return std::exchange(g_debugLines, {}); }

} // namespace zo

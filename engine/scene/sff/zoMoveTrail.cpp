/*
 * Records the path of a moving thing and draws it through the debug panel: AddPoint puts the
 * newest point at the front and trims the back, Draw joins neighbours.
 */
#include "engine/scene/sff/zoMoveTrail.h"

#include "engine/scene/sff/zoDebugPanel.h"

namespace zo {

MoveTrail::MoveTrail(const x::Color4_<float>& colour, float lengthLimit, bool markers)
    : lengthLimit_(lengthLimit), colour_(colour), markers_(markers)
{
}

void MoveTrail::AddPoint(const x::Vector3_<float>& position, float step)
{
    points_.push_front({position, step});
    length_ += step;
    // With a limit of 50 and steps of 1, the 101st point drops one and the length stays at 100:
    // the minimum count outranks the limit.
    while (length_ > lengthLimit_ && points_.size() > kMinPoints) {
        length_ -= points_.back().step;
        points_.pop_back();
    }
}

void MoveTrail::Draw() const
{
    DebugPanel* panel = GetDebugPanel();
    if (panel == nullptr)
        return;
    const x::Vector3_<float> up(kMarkerSize, kMarkerSize, kMarkerSize);
    const x::Vector3_<float> across(kMarkerSize, -kMarkerSize, kMarkerSize);
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        const x::Vector3_<float>& older = points_[i + 1].position;
        panel->AddLine(points_[i].position, older, colour_);
        if (markers_) {
            panel->AddLine(older - up, older + up, colour_);
            panel->AddLine(older + across, older - across, colour_);
        }
    }
}

} // namespace zo

/*
 * Zeroes the collision test counters and writes them to the debug panel as name=value lines;
 * counts build up between two Reset calls, so Print has to run before the Reset that ends a frame.
 */
#include "engine/scene/collision/ceStatistics.h"

#include "base/xStr.h"
#include "engine/scene/sff/zoDebugPanel.h"

namespace ce {

x::H<Statistics> statistics;

void Statistics::Reset()
{
    triTriTests = triBoxTests = boxBoxTests = segBoxTests = segTriTests = 0;
}

void Statistics::Print() const
{
    zo::DebugPanel* panel = zo::GetDebugPanel();
    if (!panel)
        return;
    panel->AddText(u"triTriTests=" + x::IntToStr(triTriTests));
    panel->AddText(u"triBoxTests=" + x::IntToStr(triBoxTests));
    panel->AddText(u"boxBoxTests=" + x::IntToStr(boxBoxTests));
    panel->AddText(u"segBoxTests=" + x::IntToStr(segBoxTests));
    panel->AddText(u"segTriTests=" + x::IntToStr(segTriTests));
}

} // namespace ce

/*
 * Collects the cells and portals one visibility pass reaches, then draws the cells in that order.
 * Adding ignores a null pointer and searches the list for a repeat, so each entry stays unique.
 */
#include "engine/scene/zoVisibleArea.h"

#include "engine/scene/zoCamera.h"
#include "engine/scene/zoCell.h"

#include <algorithm>

namespace zo {

void VisibleArea::Clear()
{
    cells_.clear();
    portals_.clear();
}

bool VisibleArea::HasCell(const Cell* cell) const { return std::find(cells_.begin(), cells_.end(), cell) != cells_.end(); }

bool VisibleArea::HasPortal(const Portal* portal) const
{
    return std::find(portals_.begin(), portals_.end(), portal) != portals_.end();
}

void VisibleArea::AddCell(Cell* cell)
{
    if (cell && !HasCell(cell))
        cells_.push_back(cell);
}

void VisibleArea::AddPortal(Portal* portal)
{
    if (portal && !HasPortal(portal))
        portals_.push_back(portal);
}

void VisibleArea::Render()
{
    // When no cell was reached, the current camera's frustum is left as it is too.
    if (cells_.empty())
        return;
    for (Cell* cell : cells_)
        cell->RenderPass();
    // The next frame's root nodes cull with the camera's own frustum again.
    if (Camera* camera = Camera::current.Get())
        camera->SetFrustum(&camera->GetOwnFrustum());
}

} // namespace zo

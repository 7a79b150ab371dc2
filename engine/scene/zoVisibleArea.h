#pragma once
#include "base/xSmartPtr.h"

#include <cstdint>
#include <vector>

namespace zo {

class Cell;
class Portal;

// What one visibility pass reached: the cells in the order they were reached and the
// portals passed, each once, not counted. Cleared and refilled every frame; the lists
// keep their storage between frames.
class VisibleArea : public x::RefCount {
public:
    // Portals passed one behind the other in one flood; a file's chain of portals goes
    // no deeper, so that it cannot take the stack.
    static constexpr int32_t kMaxPortalDepth = 256;

    void Clear();
    bool HasCell(const Cell* cell) const;
    bool HasPortal(const Portal* portal) const;
    void AddCell(Cell* cell);
    void AddPortal(Portal* portal);
    // Each cell's render pass, in order, each with its own frustum.
    void Render();

    // Around the flood through one portal: false when the chain is too deep already.
    bool EnterPortal() { return depth_ < kMaxPortalDepth ? (++depth_, true) : false; }
    void LeavePortal() { --depth_; }

    const std::vector<Cell*>& GetCells() const { return cells_; }
    const std::vector<Portal*>& GetPortals() const { return portals_; }

private:
    std::vector<Cell*> cells_;
    std::vector<Portal*> portals_;
    int32_t depth_ = 0;
};

} // namespace zo

#pragma once
#include "base/xClassBuilder.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"

#include <vector>

namespace zo {

class Cell;
class Frustum;
class SffReader;
class SffWriter;
class VisibleArea;

// A convex polygon through which one cell sees into another. The cells are held weakly:
// a cell that dies leaves its side empty.
class Portal : public x::ImplementType<Portal> {
public:
    static void DescribeClass(x::StdClass& cls);

    // Chunk 1501 after its id: the points (each put at the head, so the list holds them
    // in the reverse of the file order), references to the two cells, the close id. The
    // portal joins the portal lists of its cells.
    void LoadChunks(SffReader& reader);
    // Chunk 1501; the cells must have been written before ("Cell1 Not Found ...").
    void Save(SffWriter& writer);
    // From the entering cell into the other one, when the frustum narrowed to the portal
    // still has sides; a portal passed once this pass is not passed again.
    void Traverse(Cell* from, Frustum frustum, VisibleArea& area);

    x::WH<Cell> cell1;
    x::WH<Cell> cell2;
    // Scene coordinates, head first.
    std::vector<x::Vector3_<float>> points;
};

} // namespace zo

/*
 * Holds one cell of a portal-linked scene as two trees, a moving one under node and an optional
 * fixed one under staticNode. Collision and line queries are first checked against the cell's box
 * and then put to both trees. For drawing, CollectVisible walks the portals and stores the frustum
 * the cell is seen through, and RenderPass later tests the nodes against that frustum, so it has
 * to run after the collection. Loading and saving keep the two trees in separate chunks.
 */
#include "engine/scene/zoCell.h"

#include "base/xStr.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "engine/scene/collision/ceQueries.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/sff/zoSffWriter.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoFrustum.h"
#include "engine/scene/zoPortal.h"
#include "engine/scene/zoVisibleArea.h"

#include <string>

namespace zo {

namespace {

std::u16string Number(int value) { return x::ToWide(std::to_string(static_cast<unsigned>(value)).c_str()); }

} // namespace

Cell::Cell() : node(new Node(this)), frustum(new Frustum) {}

Cell::~Cell()
{
    frustum = nullptr;
    portals.clear();
    staticNode = nullptr;
    node = nullptr;
}

void Cell::SetStaticNode(Node* fixed) { staticNode = fixed; }

void Cell::AddPortal(Portal* portal)
{
    if (portal)
        portals.emplace_back(portal);
}

void Cell::Update()
{
    // The static tree is left out; LoadChunks updates it once, after giving it its matrix.
    if (node)
        node->Update();
}

void Cell::RenderPass()
{
    // Must come before the nodes are drawn, since they are tested against the camera's frustum. It
    // is not put back afterwards: it stays until another cell sets its own or the camera rebuilds
    // its frustum.
    if (Camera* camera = Camera::current.Get())
        camera->SetFrustum(frustum.GetPtr());
    if (node)
        node->RenderPass();
    if (staticNode)
        staticNode->RenderPass();
}

bool Cell::IntersectsLine(const ce::LineSegment& line, Node* skip)
{
    if (!x::Intersects(x::Box_<float>::FromPoints(line.from, line.to), box))
        return false;
    bool hit = node && node->IntersectsLine(line, skip);
    // The static tree is asked first in the expression so that a hit in the other tree does not
    // short-circuit it away. The queries below keep the same order for the same reason.
    hit = (staticNode && staticNode->IntersectsLine(line, skip)) || hit;
    return hit;
}

bool Cell::IntersectSegment(ce::Segment* segment, x::H<ce::Object>* result)
{
    if (!segment || !x::Intersects(segment->bounds, box))
        return false;
    bool hit = node && node->IntersectSegment(segment, result);
    hit = (staticNode && staticNode->IntersectSegment(segment, result)) || hit;
    return hit;
}

bool Cell::CollideWith(ce::Object* other, NodeIntersectInfo* info)
{
    // The swept bounds cover the movement over the query's own time when info is given, otherwise
    // over the frame.
    if (!other || !x::Intersects(other->GetSweptBounds(info ? info->time : FrameTime), box))
        return false;
    bool hit = node && node->CollideWith(other, info);
    hit = (staticNode && staticNode->CollideWith(other, info)) || hit;
    return hit;
}

bool Cell::FindClosestPoint(const x::Vector3_<float>& point, float& maxDistance, x::Vector3_<float>& out)
{
    // The search is a cube around the point: from the origin with maxDistance 2 it spans -2 to 2,
    // so a cell whose box starts at x = 3 is skipped.
    const x::Vector3_<float> reach{maxDistance, maxDistance, maxDistance};
    if (!x::Intersects(x::Box_<float>{point - reach, point + reach}, box))
        return false;
    // maxDistance and out go to both trees by reference, so the second search starts from whatever
    // the first left in them.
    bool found = node && node->FindClosestPoint(point, maxDistance, out);
    found = (staticNode && staticNode->FindClosestPoint(point, maxDistance, out)) || found;
    return found;
}

bool Cell::ResolveAgainst(ce::Object* other, ce::ResolveParams* params)
{
    if (!other || !x::Intersects(other->GetSweptBounds(FrameTime), box))
        return false;
    bool resolved = node && node->ResolveAgainst(other, params);
    resolved = (staticNode && staticNode->ResolveAgainst(other, params)) || resolved;
    return resolved;
}

void Cell::Enumerate(x::Enumerator<Node>* enumerator)
{
    if (node)
        node->Enumerate(enumerator);
    if (staticNode)
        staticNode->Enumerate(enumerator);
}

void Cell::LoadChunks(SffReader& reader)
{
    for (;;) {
        reader.ReadChunkId();
        const uint16_t id = reader.GetChunkId();
        if (id == CloseID)
            break;
        if (id == MatrixDID) {
            x::H<MatrixC> control(new MatrixC);
            node->SetControl(control.GetPtr());
            control->Load(reader);
        } else if (id == BoxDID) {
            // Remembered so that Save writes a box only for a cell that was given one. The 24
            // bytes are six floats, minimum corner first.
            boxLoaded = true;
            reader.ExpectBytes(24);
            x::Stream& in = reader.GetStream();
            in >> box.min.x >> box.min.y >> box.min.z >> box.max.x >> box.max.y >> box.max.z;
            reader.ReadCloseId();
        } else if (id == StaticNodesID) {
            x::H<Node> fixed(new Node(this));
            staticNode = fixed;
            // The static node gets a controller of its own here because its chunk brings no matrix
            // for the cell to read; the matrix is copied in after the loop.
            fixed->MakeOwnControl();
            for (;;) {
                reader.ReadChunkId();
                if (reader.GetChunkId() == CloseID)
                    break;
                if (!fixed->ReadChunk(reader))
                    reader.ThrowChunkError(u"Invalid child of staticNode");
            }
        } else if (!node->ReadChunk(reader)) {
            reader.ThrowChunkError(u"Invalid child of Cell");
        }
    }
    if (!staticNode)
        return;
    // Done after the loop, so the order of the matrix and static chunks in the file does not
    // matter. The static tree takes the cell's matrix, which puts both trees in the same place.
    if (node->GetControl() && staticNode->GetControl()) {
        node->Update();
        staticNode->GetControl()->SetMatrix(node->GetControl()->GetMatrix());
        staticNode->Update();
    }
    // Logs the two node counts, as in "name: 12 + 30" for 12 moving and 30 static nodes.
    if (Program* program = GetProgram())
        program->Log(node->name + u": " + Number(node->CountNodes()) + u" + " + Number(staticNode->CountNodes()) + u"\n",
                     false);
}

void Cell::Save(SffWriter& writer)
{
    // A cell already written becomes a reference, and nothing more is saved for it.
    if (writer.WriteReference(this))
        return;
    // Taken before the chunk is opened, so the position registered at the end is that of the
    // chunk's start.
    const int32_t position = writer.Tell();
    writer.OpenChunk(CellID);
    if (MatrixC* control = node->GetControl())
        control->Save(writer);
    if (boxLoaded) {
        writer.OpenChunk(BoxDID);
        writer.GetStream() << box.min.x << box.min.y << box.min.z << box.max.x << box.max.y << box.max.z;
        writer.CloseChunk();
    }
    if (staticNode) {
        writer.OpenChunk(StaticNodesID);
        // Only the children are written, not the static node's matrix, which loading copies from
        // the cell's node again.
        staticNode->SaveChildren(writer);
        writer.CloseChunk();
    }
    node->SaveChildren(writer);
    writer.CloseChunk();
    writer.RegisterObject(position, this);
}

void Cell::CollectVisible(const Frustum& seen, VisibleArea& area)
{
    // A cell can be reached through several portals but is listed once.
    if (!area.HasCell(this))
        area.AddCell(this);
    for (size_t i = 0; i < portals.size(); ++i) {
        // The handle keeps the portal alive during the traversal. The cell's frustum is stored
        // only after the loop, so if a traversal leads back into this cell, the outer call's
        // frustum replaces the one stored by the inner call.
        x::H<Portal> portal = portals[i];
        portal->Traverse(this, seen, area);
    }
    *frustum = seen;
}

void Cell::MoveStaticSubtrees()
{
    // Brings the transforms up to date before any subtree changes its parent.
    Update();
    // Without a static node the subtrees stay where they are.
    if (node && staticNode)
        node->MoveStaticSubtrees(staticNode.GetPtr());
}

void Cell::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Cell", &x::NewObject<Cell>);
    cls.AddPublicProperty(u"boxLoaded", &Cell::boxLoaded);
    cls.AddPublicProperty(u"nodeLoaded", &Cell::nodeLoaded);
    cls.AddPublicProperty(u"staticLoaded", &Cell::staticLoaded);
    cls.AddPublicProperty(u"box", &Cell::box);
    cls.AddChildHandle(u"node", &Cell::node);
    cls.AddChildHandle(u"staticNode", &Cell::staticNode);
    cls.AddChildHandleList(u"portals", &Cell::portals);
}

} // namespace zo

/*
 * Runs a tree of scene nodes: placing them, drawing them and answering collision queries. Update
 * goes from parent to child: the behaviour object acts, the world matrix is built from the
 * parent's, collider and render matrix follow, and then the children run, so a parent's results
 * must be ready before theirs. RenderPass walks the same tree with visibility, range and frustum
 * checks, and the collision queries recurse over it, gathering hits. Scene membership and the
 * static flag are passed down the tree, and changes to either keep the collision world's
 * registrations in step.
 */
#include "engine/scene/zoNode.h"

#include "engine/anim/zoMatrixC.h"
#include "base/xClone.h"
#include "base/xException.h"
#include "base/xLogOutput.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoProgram.h"
#include "engine/render/zoLightFilter.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/collision/ceResolve.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoNodeControl.h"
#include "engine/scene/zoNodeRange.h"
#include "engine/scene/zoSceneLink.h"
#include "script/console/zoEnvironment.h"

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

using V3 = x::Vector3_<float>;

// Matrices act on row vectors, so the translation sits in row 3 and rows 0 to 2 are the local
// axes.
V3 Translation(const x::Matrix4x4& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }
V3 Row(const x::Matrix4x4& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// A missing environment, or a variable that yields no value, counts as off.
bool Switch(const char16_t* name)
{
    const Environment* environment = GetEnvironment();
    return environment && environment->Bool(name).value_or(false);
}

void DebugLog(const std::u16string& text)
{
    Program* program = GetProgram();
    if (program && program->IsDebugInfo())
        program->Log(text, false);
}

// Gives "Arm" for "Body\Arm"; a name without a backslash comes back whole.
std::u16string LastPart(const std::u16string& maxName)
{
    const size_t slash = maxName.rfind(u'\\');
    return slash == std::u16string::npos ? maxName : maxName.substr(slash + 1);
}

CollisionWorld* WorldOf(Scene* scene) { return scene ? scene->GetCollisionWorld() : nullptr; }

void AddPanelLine(DebugPanel* panel, const V3& a, const V3& b, const x::Color4_<float>& colour)
{
    panel->AddLine(a, b, colour);
}

void DrawBoxEdges(DebugPanel* panel, const x::Box_<float>& box, const x::Color4_<float>& colour)
{
    const V3& lo = box.min;
    const V3& hi = box.max;
    // Corners 0 to 3 run round the low z face and 4 to 7 repeat that ring at high z, so i and i +
    // 4 are joined by an upright edge. The modulo closes each ring: after corner 3 comes corner 0.
    const V3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                     {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    for (int i = 0; i < 4; ++i) {
        AddPanelLine(panel, c[i], c[(i + 1) % 4], colour);
        AddPanelLine(panel, c[i + 4], c[(i + 1) % 4 + 4], colour);
        AddPanelLine(panel, c[i], c[i + 4], colour);
    }
}

} // namespace

void DrawColliderWire(DebugPanel* panel, ce::Object* collider, const x::Color4_<float>& colour)
{
    // The world centre, axes and triangles read below are derived data, stale while validData is
    // false.
    if (!collider->validData)
        collider->UpdateData();
    if (collider->GetKind() == ce::Object::BoxKind) {
        const ce::Box& box = static_cast<const ce::Box&>(*collider);
        V3 c[8];
        // Each bit of i picks the sign along one half axis: corner 5, binary 101, lies at plus
        // axis 0, minus axis 1, plus axis 2.
        for (int i = 0; i < 8; ++i)
            c[i] = box.worldCenter + box.worldHalfAxis[0] * ((i & 1) ? 1.0f : -1.0f) +
                   box.worldHalfAxis[1] * ((i & 2) ? 1.0f : -1.0f) + box.worldHalfAxis[2] * ((i & 4) ? 1.0f : -1.0f);
        // Two corners share an edge when their numbers differ in one bit. Drawing only from the
        // end whose bit is clear gives each of the twelve edges once: corner 0 draws to 1, 2 and
        // 4, corner 7 draws none.
        for (int i = 0; i < 8; ++i)
            for (int bit = 1; bit < 8; bit <<= 1)
                if (!(i & bit))
                    AddPanelLine(panel, c[i], c[i | bit], colour);
        return;
    }
    std::vector<ce::Triangle> triangles;
    collider->GetWorldTriangles(triangles);
    for (const ce::Triangle& t : triangles) {
        AddPanelLine(panel, t.vertex[0], t.vertex[1], colour);
        AddPanelLine(panel, t.vertex[1], t.vertex[2], colour);
        AddPanelLine(panel, t.vertex[2], t.vertex[0], colour);
    }
}

Node* Node::loadingNode = nullptr;

Node::Node(Node* parent, Scene* scene) : parent_(parent), scene_(scene) {}

Node::Node(const Node& other) : x::ImplementType<Node, RenderQueueElement>(other)
{
    // Controller, collider, behaviour object and children are cloned, so the copy can move apart
    // from its source; the visible range further down is shared.
    if (other.control_)
        control_ = static_cast<MatrixC*>(other.control_->Clone());
    if (other.collider_)
        collider_ = static_cast<ce::Object*>(other.collider_->Clone());
    if (other.nodeControl_)
        SetNodeControl(static_cast<NodeControl*>(other.nodeControl_->Clone()));
    for (const x::H<Node>& child : other.childs_)
        AddChild(static_cast<Node*>(child->Clone()));
    name = other.name;
    props = other.props;
    type = other.type;
    maxName = other.maxName;
    worldMatrix_ = other.worldMatrix_;
    moved_ = other.moved_;
    lookAtCamera = other.lookAtCamera;
    visible = other.visible;
    saveable = other.saveable;
    localBox_ = other.localBox_;
    visibleRange_ = other.visibleRange_;
    // Must come after lookAtCamera and the controller are in place, since the flag is worked out
    // from both; a change then reaches the children added above.
    UpdateStatic();
}

Node::~Node()
{
    // Done through the setter while scene_ is still set, so the collision world drops its entry
    // for this node before the node is gone.
    SetCollider(nullptr);
    lightFilter_ = nullptr;
    nodeControl_ = nullptr;
    // Children that outlive this node (held elsewhere) must not point back at it.
    NodeList childs;
    childs.swap(childs_);
    for (const x::H<Node>& child : childs) {
        child->parent_ = nullptr;
        child->SetScene(nullptr);
    }
    childs.clear();
    control_ = nullptr;
    visibleRange_ = nullptr;
}

x::ManipulatedObject* Node::Clone() const { return x::CloneObject(this); }

bool Node::Notify(const x::Notification& notification)
{
    return nodeControl_ ? nodeControl_->Notify(notification) : false;
}

V3 Node::GetWorldPosition() const { return Translation(worldMatrix_); }

x::Box_<float> Node::GetWorldBox()
{
    // The collider's box wins when there is one. Without it the local box is only shifted, with no
    // rotation or scale: the default box at x = 10 spans 9.5 to 10.5.
    if (collider_) {
        if (!collider_->validData)
            collider_->UpdateData();
        return collider_->aabb;
    }
    const V3 t = Translation(worldMatrix_);
    return {localBox_.min + t, localBox_.max + t};
}

void Node::AddChild(Node* child)
{
    if (!child)
        return;
    // The child is not taken out of a former parent's list, so a caller moving a node must detach
    // it first, as MoveStaticSubtrees does. The parent link has to be set before UpdateStatic,
    // which reads it.
    childs_.emplace_back(child);
    child->parent_ = this;
    child->SetScene(scene_);
    child->UpdateStatic();
}

void Node::RemoveChild(Node* child)
{
    if (!child)
        return;
    // The list may hold the last reference; this one keeps the child alive through the calls and
    // the erase.
    x::H<Node> keep(child);
    child->SetScene(nullptr);
    child->parent_ = nullptr;
    std::erase_if(childs_, [child](const x::H<Node>& c) { return c.GetPtr() == child; });
}

void Node::AddObject(x::ManipulatedObject* object)
{
    if (!object)
        return;
    if (NodeControl* control = x::DynamicCast<NodeControl>(object))
        SetNodeControl(control);
    else if (Node* node = x::DynamicCast<Node>(object))
        AddChild(node);
}

void Node::SetControl(MatrixC* control)
{
    if (control_.GetPtr() == control)
        return;
    control_ = control;
    UpdateStatic();
}

void Node::MakeOwnControl()
{
    // The new controller starts from the present matrix of the old one, or from its reset state,
    // so later changes to it leave other users of the old controller alone.
    x::H<MatrixC> own(new MatrixC);
    if (control_) {
        control_->Update();
        own->SetMatrix(control_->GetMatrix());
    } else {
        own->Reset();
    }
    SetControl(own.GetPtr());
}

void Node::SetCollider(ce::Object* collider)
{
    if (collider_.GetPtr() == collider)
        return;
    CollisionWorld* world = WorldOf(scene_);
    // The old collider is still in place when the world is told to let go of the node, and the new
    // one is in place before it registers again. Without a scene the collider is just stored, and
    // AttachToScene registers it.
    if (world && collider_)
        world->Unregister(this);
    collider_ = collider;
    if (world && collider_)
        world->Register(this);
}

void Node::SetNodeControl(NodeControl* control)
{
    nodeControl_ = control;
    if (control)
        control->SetNode(this);
}

void Node::SetScene(Scene* scene)
{
    if (scene == scene_)
        return;
    // Detaching needs the old scene_ to reach the old collision world, so it comes before the
    // assignment. An unchanged scene returns above without visiting the children, which relies on
    // a subtree sharing its root's scene.
    DetachFromScene();
    scene_ = scene;
    AttachToScene();
    for (const x::H<Node>& child : childs_)
        child->SetScene(scene);
}

void Node::AttachToScene()
{
    if (!scene_)
        return;
    if (collider_)
        if (CollisionWorld* world = scene_->GetCollisionWorld())
            world->Register(this);
    // The name outlives a detach while the filter itself does not, so each scene supplies its own
    // filter for the same name.
    if (!lightFilterName_.empty())
        lightFilter_ = scene_->GetLightFilter(lightFilterName_);
    if (nodeControl_)
        nodeControl_->SetScene(scene_);
}

void Node::DetachFromScene()
{
    if (!scene_)
        return;
    if (collider_)
        if (CollisionWorld* world = scene_->GetCollisionWorld())
            world->Unregister(this);
    lightFilter_ = nullptr;
    if (nodeControl_)
        nodeControl_->SetScene(nullptr);
}

void Node::SetLightFilter(const std::u16string& filterName)
{
    lightFilterName_ = filterName;
    lightFilter_ = scene_ ? scene_->GetLightFilter(filterName) : x::H<LightFilter>();
}

void Node::UpdateStatic()
{
    // A node is static only if its parent is too, it does not turn to the camera and its
    // controller, if any, is static. Writing lookAtCamera directly leaves the flag as it was until
    // this runs again.
    bool now = !lookAtCamera && (!control_ || control_->IsStatic());
    if (parent_ && !parent_->IsStatic())
        now = false;
    if (now == static_)
        return;
    static_ = now;
    if (collider_)
        if (CollisionWorld* world = WorldOf(scene_)) {
            // Registering anew lets the collision world take the node in with its changed flag.
            world->Unregister(this);
            world->Register(this);
        }
    // Reached only after a change: when a root gets a moving controller, its static children turn
    // non-static with it, and so on down.
    for (const x::H<Node>& child : childs_)
        child->UpdateStatic();
}

void Node::Update()
{
    // Runs for invisible nodes as well, and before the transform, so a change it makes to the
    // controller or to visible counts in this same update.
    if (nodeControl_)
        nodeControl_->Update();
    if (visible) {
        // A world matrix that cannot move a point (a w of zero: the matrices' division
        // report) leaves this node's own update out. Said once; the frame goes on.
        try {
            UpdateTransform();
        } catch (const x::WinException& e) {
            if (!reportedMatrix_)
                x::LogOutput(u"^1Node '" + name + u"': its world matrix cannot be used (" + e.GetText() +
                             u"); left out of the update\n");
            reportedMatrix_ = true;
        }
    }
    UpdateChildren();
    // Children read IsMoved of this node to decide whether to rebuild their matrices, so these
    // marks may be cleared only once they have all run.
    if (control_)
        control_->ClearChanged();
    moved_ = false;
}

void Node::KeepColliderMatrix()
{
    if (collider_ && !static_) {
        // Called before worldMatrix_ is overwritten: a moving collider keeps the previous matrix,
        // and UpdateColliderMotion measures the distance from there to the new one. Static
        // colliders take the new matrix there instead.
        collider_->matrix = worldMatrix_;
        collider_->validData = false;
    }
}

void Node::UpdateTransform()
{
    // With neither controller nor parent the node keeps whatever world matrix it was given.
    if (control_) {
        control_->Update();
        if (control_->IsChanged() || (parent_ && parent_->IsMoved())) {
            KeepColliderMatrix();
            // The node's own matrix stands on the left because row vectors meet it first, and the
            // parent's placement is applied after it.
            worldMatrix_ = parent_ ? control_->GetMatrix() * parent_->GetWorldMatrix() : control_->GetMatrix();
            moved_ = true;
            UpdateColliderMotion();
        }
    } else if (parent_) {
        const x::Matrix4x4& next = parent_->GetWorldMatrix();
        // The collider's matrix lags one update behind, so both are compared. In the first update
        // after a stop the world matrix matches but the collider's does not; the other branch then
        // catches it up and brings its velocity to zero.
        if (collider_ && worldMatrix_ == next && collider_->matrix == next) {
            // Nothing moved: the collider's data and tree stay as they are.
            if (!static_ && !(collider_->velocity == V3{0, 0, 0})) {
                collider_->velocity = {0, 0, 0};
                collider_->validData = false;
            }
            // Set even when nothing changed, so children with a controller still rebuild their
            // matrices under this node.
            moved_ = true;
        } else {
            KeepColliderMatrix();
            worldMatrix_ = next;
            moved_ = true;
            UpdateColliderMotion();
        }
    }
    UpdateRenderMatrix();
}

void Node::UpdateColliderMotion()
{
    if (!collider_)
        return;
    // A static collider has no motion to measure, so its world data and tree are built at once
    // from the final matrix.
    if (static_) {
        collider_->matrix = worldMatrix_;
        collider_->validData = false;
        collider_->UpdateData();
        collider_->BuildTree();
        return;
    }
    V3 velocity{0, 0, 0};
    // A frame of almost no length would make the division explode, so the velocity stays zero.
    // Moving from x = 2 to x = 3 in 0.02 seconds gives 50 per second; rotation adds nothing.
    if (FrameTime > 0.0001f)
        velocity = (Translation(worldMatrix_) - Translation(collider_->matrix)) * (1 / FrameTime);
    collider_->velocity = velocity;
    collider_->validData = false;
}

void Node::UpdateRenderMatrix()
{
    Camera* camera = Camera::current.Get();
    // Worked out on each update, moved or not, because the camera may have moved. Only the render
    // matrix turns; children and collider follow the world matrix and stay unturned.
    if (lookAtCamera && camera) {
        const V3 d = camera->GetTarget() - camera->GetEye();
        const float a = x::Dot(d, Row(worldMatrix_, 1));
        const float b = x::Dot(d, Row(worldMatrix_, 2));
        float angle = 0;
        // The arctangent stays within a quarter turn either way: a = 1, b = -1 gives pi/4. When b
        // is near zero the quotient would blow up, so the quarter turn is chosen by the sign of a.
        if (std::fabs(b) >= 0.0001f)
            angle = std::atan(-a / b);
        else
            angle = a < 0 ? x::kPi / 2 : -x::kPi / 2;
        x::Matrix4x4 turn;
        turn.SetRotationX(angle);
        renderMatrix_ = turn * worldMatrix_;
    } else if (moved_) {
        renderMatrix_ = worldMatrix_;
    }
}

void Node::UpdateChildren()
{
    for (size_t i = 0; i < childs_.size(); ++i) {
        x::H<Node> child = childs_[i];
        child->Update();
    }
}

void Node::RenderPass()
{
    // Comes before visible is read, so the behaviour object can still show or hide the node for
    // this pass.
    if (nodeControl_)
        nodeControl_->PreRender();
    bool drawSelf = visible && (!visibleRange_ || visibleRange_->IsInRange(Translation(worldMatrix_)));
    bool drawChildren = drawSelf;
    // May clear drawSelf by the node's own box, but here leaves drawChildren alone, since children
    // can lie outside that box.
    FrustumTest(drawSelf, drawChildren);
    Pipeline* pipeline = lightFilter_ ? GetGlobalPipeline() : nullptr;
    // The filter holds for the node and its whole subtree. A descendant with its own filter
    // replaces it for its part and puts this one back, just as the last step here restores the
    // previous one.
    LightFilter* previous = pipeline ? pipeline->SetLightFilter(lightFilter_.GetPtr()) : nullptr;
    if (drawSelf)
        RenderSelf();
    if (drawChildren)
        RenderChildren();
    if (pipeline)
        pipeline->SetLightFilter(previous);
}

void Node::FrustumTest(bool& drawSelf, bool& drawChildren)
{
    (void)drawChildren;
    Camera* camera = Camera::current.Get();
    if (drawSelf && camera)
        if (Frustum* frustum = camera->GetFrustum())
            drawSelf = frustum->TestBox(GetWorldBox());
}

void Node::RenderSelf()
{
    DebugPanel* panel = GetDebugPanel();
    if (!panel)
        return;
    // Colliders that take part in resolving show in bright yellow, the others in a darker shade.
    if (collider_ && Switch(u"ce:showWireframes"))
        DrawColliderWire(panel, collider_.GetPtr(),
                         collider_->needResolve ? x::Color4_<float>{1, 1, 0, 1} : x::Color4_<float>{0.5f, 0.5f, 0, 1});
    if (Switch(u"gfx:showBBoxes"))
        DrawBoxEdges(panel, GetWorldBox(), {0, 1, 0, 1});
    if (Switch(u"scene:showMaxNames"))
        panel->AddLabel(GetWorldPosition(), LastPart(maxName));
}

void Node::RenderChildren()
{
    for (size_t i = 0; i < childs_.size(); ++i) {
        x::H<Node> child = childs_[i];
        child->RenderPass();
    }
}

bool Node::IntersectsLine(const ce::LineSegment& line, Node* skip)
{
    // Leaves out the skipped node together with everything below it. Unlike the segment query,
    // this one counts colliders without needResolve and stops at the first hit.
    if (this == skip)
        return false;
    if (collider_ && ce::Intersect(line, collider_.GetPtr()))
        return true;
    for (const x::H<Node>& child : childs_)
        if (child->IntersectsLine(line, skip))
            return true;
    return false;
}

bool Node::IntersectSegment(ce::Segment* segment, x::H<ce::Object>* result)
{
    if (!segment)
        return false;
    bool hit = false;
    if (collider_ && collider_->needResolve)
        hit = ce::Intersect(*segment, collider_.GetPtr(), result);
    // The call stands before the "or", so a hit already found does not cut the walk short and the
    // remaining colliders still get the segment and result.
    for (const x::H<Node>& child : childs_)
        hit = child->IntersectSegment(segment, result) || hit;
    return hit;
}

bool Node::CollideWith(ce::Object* other, NodeIntersectInfo* info)
{
    if (!other)
        return false;
    bool hit = false;
    if (collider_ && ce::Intersect(collider_.GetPtr(), other, info)) {
        hit = true;
        // Colliders that need resolving set hitNode, where a later one in the walk replaces an
        // earlier one; the rest are gathered in touchedNodes. A null info leaves just the yes or
        // no answer.
        if (info) {
            if (collider_->needResolve)
                info->hitNode = this;
            else
                info->touchedNodes.emplace_back(this);
        }
    }
    for (const x::H<Node>& child : childs_)
        hit = child->CollideWith(other, info) || hit;
    return hit;
}

bool Node::FindClosestPoint(const V3& point, float& maxDistance, V3& out)
{
    bool found = false;
    if (collider_ && collider_->needResolve)
        found = collider_->FindClosestPoint(point, maxDistance, out);
    // maxDistance and out are passed by reference through the whole subtree, so each collider
    // starts from what the ones before it left there.
    for (const x::H<Node>& child : childs_)
        found = child->FindClosestPoint(point, maxDistance, out) || found;
    return found;
}

bool Node::ResolveAgainst(ce::Object* other, ce::ResolveParams* params)
{
    if (!other)
        return false;
    bool resolved = false;
    if (collider_ && collider_->needResolve)
        resolved = ce::Resolve(collider_.GetPtr(), other, params);
    for (const x::H<Node>& child : childs_)
        resolved = child->ResolveAgainst(other, params) || resolved;
    return resolved;
}

int Node::CountNodes() const
{
    int count = 1;
    for (const x::H<Node>& child : childs_)
        count += child->CountNodes();
    return count;
}

Node* Node::FindChildByMaxName(const std::u16string& text) const
{
    const std::u16string wanted = LastPart(text);
    // Looks at direct children only and takes the first match by last name part, so "A\Arm" finds
    // "B\Arm".
    for (const x::H<Node>& child : childs_)
        if (LastPart(child->maxName) == wanted)
            return child.GetPtr();
    return nullptr;
}

void Node::FindNodesByName(NodeList& out, const std::u16string& wanted)
{
    // Matches are appended parent before child, and out is not cleared first.
    if (name == wanted)
        out.emplace_back(this);
    for (const x::H<Node>& child : childs_)
        child->FindNodesByName(out, wanted);
}

void Node::Enumerate(x::Enumerator<Node>* enumerator)
{
    enumerator->Visit(this);
    for (size_t i = 0; i < childs_.size(); ++i) {
        // Holds the child in case the visitor takes it out of the tree.
        x::H<Node> child = childs_[i];
        child->Enumerate(enumerator);
    }
}

void Node::DualEnumerate(NodeDualEnumerator* enumerator, Node* other)
{
    if (!other)
        return;
    enumerator->Visit(this, other);
    const NodeList& others = other->GetChildren();
    // A named node pairs its children by name, so order and count may differ: a child without a
    // partner is logged and left out with its subtree. An unnamed node can only pair by position,
    // which needs equal counts to keep the index within both lists.
    if (!maxName.empty()) {
        if (childs_.size() != others.size())
            DebugLog(u"^3Warning: Inequal number of childs during dual enumeration: " + maxName + u"\n");
        for (const x::H<Node>& child : childs_) {
            if (Node* pair = other->FindChildByMaxName(child->maxName))
                child->DualEnumerate(enumerator, pair);
            else
                DebugLog(u"^3Pair node (" + child->maxName + u" ) not found during dual enumeration\n");
        }
    } else if (childs_.size() == others.size()) {
        for (size_t i = 0; i < childs_.size(); ++i)
            childs_[i]->DualEnumerate(enumerator, others[i].GetPtr());
    } else {
        DebugLog(u"^3Inequal number of childs during dual enumeration: " + maxName + u"\n");
    }
}

bool Node::MoveStaticSubtrees(Node* target)
{
    if (!IsStatic())
        return false;
    bool all = true;
    // Works from the bottom up: a child's own static children go to the target first, then the
    // child itself, so they end side by side under it. If A holds static B and moving C, B moves,
    // while A returns false and stays to carry C.
    for (size_t i = 0; i < childs_.size();) {
        x::H<Node> child = childs_[i];
        if (child->MoveStaticSubtrees(target)) {
            // The next child slides into slot i, so the index advances only when a child stays;
            // the local handle keeps the erased one alive until the target takes it.
            childs_.erase(childs_.begin() + std::ptrdiff_t(i));
            child->parent_ = nullptr;
            target->AddChild(child.GetPtr());
            if (ce::Object* collider = child->GetCollider())
                collider->BuildTree();
        } else {
            all = false;
            ++i;
        }
    }
    return all;
}

} // namespace zo

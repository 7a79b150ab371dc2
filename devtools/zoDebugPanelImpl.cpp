/*
 * Collects debug drawing during a frame and renders it on request. Text, lines and labels wait in
 * lists until Render, RenderLines and RenderLabels draw them, while a shape goes to the global
 * pipeline as soon as it is added. Clear empties the lists, and without it the entries would be
 * drawn again. The three shape nodes are loaded on first use and shared by all Geoms of their
 * kind, so each Geom sets its own matrix and colour just before drawing.
 */
#include "devtools/zoDebugPanelImpl.h"

#include "base/xException.h"
#include "base/xLogOutput.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoSceneHooks.h"
#include "engine/devices/zoVertexTypes.h"
#include "engine/render/zoLineRenderer.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoNode.h"
#include "engine/scene/zoSceneFile.h"
#include "script/console/zoEnvironment.h"
#include "ui/2d/zoGlobalData.h"
#include "ui/2d/zoImageRenderer.h"

#include <algorithm>
#include <vector>

namespace zo {

namespace {

x::ContextPtr<DebugPanelImpl> g_debugPanelContext;

// Builds a scale followed by a shift in y, for row vectors: y becomes y * sy + ty, so ty itself is
// not scaled.
x::Matrix4x4 Scaling(float sx, float sy, float sz, float ty)
{
    return {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, ty, 0, 1};
}

// The first instance's effect stands for the node's: it picks the technique and the phase.
MeshInstance* FirstInstance(Node* node)
{
    auto* mesh = x::DynamicCast<MeshNode>(node);
    // Null for a node that is not a mesh node or has no instances; GetEffect passes that null on.
    if (mesh == nullptr || mesh->GetInstances().empty())
        return nullptr;
    return mesh->GetInstances().front().GetPtr();
}

} // namespace

DebugPanelImpl* GetDebugPanelImpl() { return g_debugPanelContext.Get(); }

void DebugPanelImpl::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"DebugPanel", &x::NewObject<DebugPanelImpl>);
    cls.AddPublicProperty(u"BackgroundWidth", &DebugPanelImpl::backgroundWidth);
    cls.AddPublicProperty(u"BackgroundColor", &DebugPanelImpl::backgroundColor);
    cls.AddPublicProperty(u"TextColor", &DebugPanelImpl::textColor);
    cls.AddPublicProperty(u"TextSize", &DebugPanelImpl::textSize);
    cls.AddPublicProperty(u"NameColor", &DebugPanelImpl::nameColor);
    cls.AddPublicProperty(u"NameSize", &DebugPanelImpl::nameSize);
}

DebugPanelImpl::DebugPanelImpl()
{
    shapeNodes_[kSphere].fileName = u"engine\\debugpanel\\sphere.sff";
    shapeNodes_[kBox].fileName = u"engine\\debugpanel\\box.sff";
    shapeNodes_[kCylinder].fileName = u"engine\\debugpanel\\cylinder.sff";
}

DebugPanelImpl::~DebugPanelImpl()
{
    // Unregisters only itself: if another panel has been set since, that one stays.
    if (GetDebugPanel() == this)
        SetDebugPanel(nullptr);
}

void DebugPanelImpl::Clear()
{
    // Only this frame's entries go. The loaded nodes in shapeNodes_ stay, so the next frame's
    // shapes need no file access.
    texts_.clear();
    lines_.clear();
    labels_.clear();
    shapes_.clear();
}

bool DebugPanelImpl::IsVisible() const
{
    const Environment* environment = GetEnvironment();
    // Hidden when there is no environment or the variable has no value.
    return environment && environment->Bool(u"misc:showDebugPanel").value_or(false);
}

void DebugPanelImpl::AddText(const std::u16string& text) { texts_.push_back(text); }

// A null pointer adds an empty line, since a string must not be constructed from null.
void DebugPanelImpl::AddText(const char16_t* text) { texts_.emplace_back(text ? text : u""); }

void DebugPanelImpl::AddLine(const x::Vector3_<float>& from, const x::Vector3_<float>& to,
                             const x::Color4_<float>& colour)
{
    lines_.push_back({from, to, colour});
}

void DebugPanelImpl::AddLabel(const x::Vector3_<float>& point, const std::u16string& text)
{
    labels_.push_back({point, text});
}

void DebugPanelImpl::AddAxes(const x::Matrix4x4& matrix)
{
    const x::Vector3_<float> origin(matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]);
    // The first three matrix rows are drawn as red, green and blue lines from the translation in
    // row 3. They are not normalised, so their length shows the matrix's scale.
    const x::Color4_<float> colours[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (int row = 0; row < 3; ++row)
        AddLine(origin, origin + x::Vector3_<float>(matrix.m[row][0], matrix.m[row][1], matrix.m[row][2]),
                colours[row]);
}

void DebugPanelImpl::AddSphere(float radius, const x::Matrix4x4& world, const x::Color4_<float>& colour)
{
    AddShape(kSphere, Scaling(radius, radius, radius, 0), world, colour);
}

void DebugPanelImpl::AddBox(const x::Vector3_<float>& size, const x::Matrix4x4& world,
                            const x::Color4_<float>& colour)
{
    // The shift lowers the box by size.y after scaling: with size.y = 2, local y 1 lands at 0 and
    // local y 0 at -2.
    AddShape(kBox, Scaling(size.x, size.y, size.z, -size.y), world, colour);
}

void DebugPanelImpl::AddCylinder(float radius, float height, const x::Matrix4x4& world,
                                 const x::Color4_<float>& colour)
{
    // Lowers the cylinder by half its height: with height 4, local y 0 and 1 land at -2 and 2.
    AddShape(kCylinder, Scaling(radius, height, radius, -height / 2), world, colour);
}

void DebugPanelImpl::AddShape(ShapeIndex index, const x::Matrix4x4& local, const x::Matrix4x4& world,
                              const x::Color4_<float>& colour)
{
    Node* node = LoadShape(index);
    if (node == nullptr)
        return;
    // The local scale and shift apply first, then the world matrix; the reverse order would scale
    // the world position too.
    shapes_.emplace_back(new Geom(node, local * world, colour));
    if (Pipeline* pipeline = GetGlobalPipeline())
        pipeline->Add(shapes_.back().GetPtr());
}

Node* DebugPanelImpl::LoadShape(ShapeIndex index)
{
    Shape& shape = shapeNodes_[index];
    // A failed shape returns null without another attempt, so a missing file is not read and
    // logged again for each shape added.
    if (shape.node || shape.failed)
        return shape.node.GetPtr();
    try {
        shape.node = LoadNodeFile(shape.fileName);
    } catch (const x::Exception& e) {
        shape.node = nullptr;
        x::LogOutput(u"^1DebugPanel: " + e.GetText() + u"\n");
    }
    // A shape stands on its own matrix controller, which each draw moves.
    if (shape.node && !shape.node->GetControl())
        shape.node->MakeOwnControl();
    // Also covers a load that gave no node without throwing.
    shape.failed = !shape.node;
    return shape.node.GetPtr();
}

void DebugPanelImpl::ReleaseShapes()
{
    for (Shape& shape : shapeNodes_) {
        shape.node = nullptr;
        // Lets the next use try the file again after an earlier failure.
        shape.failed = false;
    }
}

void DebugPanelImpl::RenderLines()
{
    LineRenderer* renderer = GetLineRenderer();
    if (renderer == nullptr)
        return;
    renderer->Begin();
    for (const Line& line : lines_)
        renderer->DrawLine(line.from, line.to, line.colour);
    renderer->End();
}

void DebugPanelImpl::RenderLabels()
{
    ImageRenderer* images = GetImageRenderer();
    GfxDevice* device = GetGfxDevice();
    if (images == nullptr || device == nullptr)
        return;
    const float scale = images->GetScale().y;
    // Guards the divisions below, which turn pixels into the 2D pass's units: at scale 2, pixel
    // 300 becomes 150.
    if (scale <= 0)
        return;
    // The 2D pass that the labels open has put identity transforms on the device: they are
    // projected through the scene camera's, and the pass gets its own back before drawing.
    GfxDeviceState& state = device->state;
    // These are copies, because the state is overwritten below. Without a current camera the
    // labels are projected through whatever transforms are set.
    const x::Matrix4x4 world = state.world, view = state.view, projection = state.projection;
    if (const CurrentCamera* camera = GetCurrentCamera()) {
        state.world = x::Matrix4x4::Identity;
        state.view = camera->GetView();
        state.projection = camera->GetProjection();
    }
    // All labels are projected before the first is drawn, since drawing needs the restored
    // transforms. points[i] belongs to labels_[i].
    std::vector<x::Vector3_<float>> points;
    points.reserve(labels_.size());
    for (const Label& label : labels_)
        points.push_back(device->ProjectToScreen(label.position));
    state.world = world;
    state.view = view;
    state.projection = projection;
    // A depth outside 0 to 1 lies before the near plane or beyond the far one, so that label is
    // skipped.
    for (size_t i = 0; i < labels_.size(); ++i)
        if (points[i].z >= 0 && points[i].z <= 1)
            DrawLabel(points[i].x / scale, points[i].y / scale, labels_[i].text);
}

void DebugPanelImpl::DrawLabel(float x, float y, const std::u16string& text)
{
    Font* font = g_GlobalData.Get() ? g_GlobalData->consoleFont.GetPtr() : nullptr;
    if (font == nullptr)
        return;
    // Set for each label because Render uses the same console font with another colour.
    font->color = nameColor;
    font->SetAlign(Font::kLeft);
    font->DrawText(x, y, text.c_str(), nameSize);
}

void DebugPanelImpl::Render()
{
    ImageRenderer* images = GetImageRenderer();
    Font* font = g_GlobalData.Get() ? g_GlobalData->consoleFont.GetPtr() : nullptr;
    if (images == nullptr || font == nullptr || !IsVisible())
        return;
    images->color = backgroundColor;
    images->DrawRect({0, 0, backgroundWidth, kScreenHeight}, nullptr);
    font->color = textColor;
    font->SetAlign(Font::kLeft);
    const Environment* environment = GetEnvironment();
    const int32_t offset = environment ? environment->Int(u"misc:showDebugPanelOffset").value_or(0) : 0;
    const float lineHeight = kLineHeightPerSize * textSize;
    // A negative offset moves the column down, a positive one skips lines. At the default size a
    // line is 20 * 0.42 = 8.4 high, so -3 starts at y 25.2, while 3 starts at 0 with texts_[3].
    float y = float(std::max(0, -offset)) * lineHeight;
    for (size_t i = 0; i < texts_.size(); ++i) {
        // The index is widened to a signed type; compared as unsigned, a negative offset would
        // become huge and hide every line.
        if (int64_t(i) >= offset) {
            font->DrawText(0, y, texts_[i].c_str(), textSize);
            y += lineHeight;
        }
        // Stops at the first line that would start below the screen: with offset 0 and the default
        // size, 58 lines are drawn.
        if (y >= kScreenHeight)
            break;
    }
}

DebugPanelImpl::Geom::Geom(Node* node, const x::Matrix4x4& transform, const x::Color4_<float>& colour)
    : node(node), transform(transform), colour(colour)
{
}

Effect* DebugPanelImpl::Geom::GetEffect()
{
    MeshInstance* instance = FirstInstance(node.GetPtr());
    return instance ? instance->GetEffect() : nullptr;
}

x::Vector3_<float> DebugPanelImpl::Geom::GetPosition()
{
    return {transform.m[3][0], transform.m[3][1], transform.m[3][2]};
}

void DebugPanelImpl::Geom::Render()
{
    MatrixC* control = node ? node->GetControl() : nullptr;
    if (control == nullptr)
        return;
    if (GfxDevice* device = GetGfxDevice(); device && device->GetInterface())
        device->GetInterface()->SetRenderState(pf::D3DRS_TEXTUREFACTOR, ColorToARGB(colour));
    // The node is shared with other Geoms of the same shape, so the matrix must be set and passed
    // on by Update right before Render. Otherwise this shape could appear where the last one was
    // drawn.
    control->SetMatrix(transform);
    node->Update();
    node->Render();
}

} // namespace zo

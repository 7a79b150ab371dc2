/*
 * Lets the user pick scene nodes with the mouse and open their properties. Each Update handles the
 * right-button menu, then the left-button drag, then draws brackets around the selected nodes,
 * while Render draws the drag box, the menu root and the cursor. Releasing a drag turns it into a
 * rectangle, finds the meshes with pixels inside it by drawing the scene again, and merges them
 * into the selection according to the keys held. A console command adds nodes by name to the same
 * selection, which the menu's Properties item passes to the property panel.
 */
#include "devtools/zoObjectMouseSelector.h"

#include "base/xFormat.h"
#include "devtools/zoPropertyPanel.h"
#include "devtools/zoSelectorRoot.h"
#include "engine/console/zoConsol.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "engine/scene/zoMeshInstance.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoNodeEnumerators.h"
#include "engine/scene/zoScene.h"
#include "script/console/zoCommands.h"
#include "script/console/zoConsolePrint.h"
#include "ui/2d/zoGlobalData.h"
#include "ui/2d/zoImageRenderer.h"
#include "ui/uiGfxContextMenu.h"

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

ObjectMouseSelector* MakeObjectMouseSelector() { return new ObjectMouseSelector; }

x::ContextPtr<ObjectMouseSelector> g_objectSelectorContext(&MakeObjectMouseSelector);
// Records that the selector was asked for, so that FindObjectMouseSelector and
// ReleaseObjectMouseSelector can leave the context alone when it never was.
bool g_objectSelectorMade = false;

constexpr int32_t kLeftButton = 0, kRightButton = 1;
// Below this a drag has no extent on an axis and is widened into a small square.
constexpr float kFlatDrag = 0.0001f;
// The brackets reach a third of the box along each edge.
constexpr float kBracketShare = 0.333f;
constexpr float kBandWidth = 2;
// Each modifier has two key codes, and SelectInRect accepts either one.
constexpr int32_t kShiftKeys[] = {42, 54};
constexpr int32_t kAltKeys[] = {56, 184};

Key* ObjectPickerMouseKey(int32_t button)
{
    Mouse* mouse = GetMouse();
    return mouse ? &mouse->GetKey(button) : nullptr;
}

bool ObjectPickerKeyHeld(int32_t code)
{
    Keyboard* keyboard = GetKeyboard();
    return keyboard && keyboard->GetKey(code).IsDown(true);
}

x::Vector2_<float> ObjectPickerMousePosition()
{
    Mouse* mouse = GetMouse();
    return mouse ? x::Vector2_<float>{mouse->x, mouse->y} : x::Vector2_<float>{};
}

void PrintToConsole(const std::u16string& text)
{
    if (Consol* console = GetConsol())
        console->Print(text);
}

// The scene's mesh nodes in its enumeration order.
class MeshNodeCollector : public x::Enumerator<Node> {
public:
    void Visit(Node* node) override
    {
        // Other kinds of node are passed over, so only meshes can be picked with the mouse.
        if (auto* mesh = x::DynamicCast<MeshNode>(node))
            nodes.emplace_back(mesh);
    }
    std::vector<x::H<MeshNode>> nodes;
};

// Each instance drawn as the pipeline draws a queued one: its technique, its material and
// every pass of its effect.
void DrawThroughQueue(MeshNode& node)
{
    Pipeline* pipeline = GetGlobalPipeline();
    if (!pipeline)
        return;
    const MeshObj::InstanceList instances = node.GetInstances();
    for (const x::H<MeshInstance>& instance : instances)
        if (instance)
            pipeline->RenderElement(instance.GetPtr());
}

// The flag is down again however the pass ends.
class PickingFlagScope {
public:
    // Raised only around the counting pass of GetHitNodes; the destructor lowers it even when
    // drawing throws.
    PickingFlagScope() { pvs::samplingFlag = true; }
    ~PickingFlagScope() { pvs::samplingFlag = false; }
    PickingFlagScope(const PickingFlagScope&) = delete;
    PickingFlagScope& operator=(const PickingFlagScope&) = delete;
};

void SelectNodesByPattern(x::script::Stack& stack)
{
    // Popped before the scene is checked, so the argument leaves the stack on the failing path
    // too.
    const std::u16string pattern = PopString(stack);
    if (!Scene::current) {
        ConsolePrint(u"^1Couldn't select nodes. No scene");
        return;
    }
    ConsolePrint(u"^2Start selecting nodes...");
    NodeByMaxNameEnumerator byName(pattern);
    Scene::current->Enumerate(&byName);
    for (const x::H<Node>& node : byName.nodes) {
        ConsolePrint(node->maxName + u" selected");
        // Nodes are added to what is already selected; nothing is cleared first.
        GetObjectMouseSelector()->AddToSelection(node.GetPtr());
    }
    ConsolePrint(u"^2Finish selecting nodes.");
}

} // namespace

ObjectMouseSelector* GetObjectMouseSelector()
{
    g_objectSelectorMade = true;
    return g_objectSelectorContext.Get();
}

// Unlike GetObjectMouseSelector this does not set the flag, so a caller can ask whether there is a
// selector without bringing one about.
ObjectMouseSelector* FindObjectMouseSelector() { return g_objectSelectorMade ? g_objectSelectorContext.Get() : nullptr; }

void ReleaseObjectMouseSelector()
{
    if (g_objectSelectorMade)
        g_objectSelectorContext.Release();
    g_objectSelectorMade = false;
}

void InstallObjectSelectorCommand()
{
    SetCommandBody(u"void scene:SelectNodesByPattern(string);", &SelectNodesByPattern);
}

ObjectMouseSelector::ObjectMouseSelector() : root(new SelectorRoot(this)) {}

ObjectMouseSelector::~ObjectMouseSelector()
{
    // The menu goes before root, because it was given root as its event receiver.
    menu = nullptr;
    root = nullptr;
}

void ObjectMouseSelector::Update()
{
    UpdateMenu();
    UpdateMouse();
    // Drawn last, so the brackets already reflect a selection changed by the mouse in this same
    // update.
    DrawSelection();
}

void ObjectMouseSelector::UpdateMenu()
{
    Key* right = ObjectPickerMouseKey(kRightButton);
    // While a menu is held, another right click opens no second one.
    if (right && right->WasPressed(true) && !menu) {
        x::H<ui::GfxContextMenu> popup(new ui::GfxContextMenu);
        popup->SetEventReceiver(root.GetPtr());
        x::H<ui::GfxContextMenu::Node> item(new ui::GfxContextMenu::Node);
        item->SetText(u"Properties");
        // HandleEvent compares against this id to recognise the item.
        item->id = kMenuProperties;
        item->SetSeparator(true);
        popup->AddNode(item.GetPtr(), false);
        const x::Vector2_<float> at = ObjectPickerMousePosition();
        // The anchor is a rectangle of no size at the mouse position.
        popup->Popup(root.GetPtr(), {at.x, at.y, at.x, at.y}, false, false);
        menu = popup.GetPtr();
    }
    if (menu) {
        // Updating root needs an event list, but nothing here reads what is put into it.
        ui::EventList discarded;
        root->Update(discarded);
    }
}

void ObjectMouseSelector::UpdateMouse()
{
    Key* left = ObjectPickerMouseKey(kLeftButton);
    if (!left)
        return;
    const x::Vector2_<float> at = ObjectPickerMousePosition();
    // Press is tested before release, so a click that begins and ends within one update still
    // selects, with equal start and end points.
    if (left->WasPressed(true)) {
        dragging = true;
        dragStart = at;
    }
    if (left->WasReleased(true)) {
        // A release without a press seen here, such as one that began before the selector was
        // updated, selects nothing.
        if (dragging)
            SelectInRect(PickRectangle(dragStart, at));
        dragging = false;
        boxVisible = false;
    }
    if (dragging) {
        boxVisible = true;
        box = {dragStart.x, dragStart.y, at.x, at.y};
    }
}

ObjectMouseSelector::Rect ObjectMouseSelector::PickRectangle(const x::Vector2_<float>& start,
                                                             const x::Vector2_<float>& end)
{
    x::Vector2_<float> a = start, b = end;
    // A plain click has no area, so it is widened by one unit on each side: a click at (100, 50)
    // becomes the rectangle 99, 49, 101, 51. A vertical drag from (10, 20) to (10, 80) becomes 9,
    // 19, 11, 81.
    if (std::fabs(start.x - end.x) < kFlatDrag || std::fabs(start.y - end.y) < kFlatDrag) {
        a = {a.x - 1, a.y - 1};
        b = {b.x + 1, b.y + 1};
    }
    // Ordered so that x, y is the smaller corner and z, w the larger, whichever way the drag went;
    // GetHitNodes relies on this for its size test.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void ObjectMouseSelector::MergeHits(std::vector<x::H<Node>>& selection, const std::vector<x::H<Node>>& hits,
                                    Merge merge)
{
    // With A and B selected and hits B and C, Add gives A, B, C, Remove gives A, and Replace gives
    // B, C.
    switch (merge) {
    case Merge::Add:
        for (const x::H<Node>& hit : hits)
            if (std::find(selection.begin(), selection.end(), hit) == selection.end())
                selection.push_back(hit);
        break;
    case Merge::Remove:
        for (const x::H<Node>& hit : hits)
            if (auto it = std::find(selection.begin(), selection.end(), hit); it != selection.end())
                selection.erase(it);
        break;
    case Merge::Replace: selection = hits; break;
    }
}

void ObjectMouseSelector::SelectInRect(const Rect& rect)
{
    GetHitNodes(rect);
    // The keys are read when the button is released, not when the drag starts, and shift wins over
    // alt. With neither held, a drag that hits nothing empties the selection.
    Merge merge = Merge::Replace;
    if (ObjectPickerKeyHeld(kShiftKeys[0]) || ObjectPickerKeyHeld(kShiftKeys[1]))
        merge = Merge::Add;
    else if (ObjectPickerKeyHeld(kAltKeys[0]) || ObjectPickerKeyHeld(kAltKeys[1]))
        merge = Merge::Remove;
    MergeHits(selection, hits, merge);
}

// Picks by depth test. Depth is set to 0 over the view and to 1 inside the rectangle, so only
// pixels in the rectangle can be drawn. All meshes are drawn once to fill in the nearest depths,
// then each again with its pixels counted, so a mesh wholly hidden behind others is not picked.
void ObjectMouseSelector::GetHitNodes(const Rect& rect)
{
    PrintToConsole(u"^2Get Hit Nodes:");
    // Cleared before the early return, so hits from an earlier pick cannot be merged again.
    hits.clear();
    GfxDevice* device = GetGfxDevice();
    // Without a scene there is nothing to pick; the console still heard of the attempt.
    if (!device || !Scene::current)
        return;
    device->Clear(0, 0.0f, 0, false, true, false);
    // The mouse rectangle is in the image renderer's units and the depth clear needs pixels. With
    // a scale of 2, the rectangle 99, 49, 101, 51 becomes 198, 98, 202, 102. Without a renderer
    // the units are taken as pixels.
    const x::Vector2_<float> scale = GetImageRenderer() ? GetImageRenderer()->GetScale() : x::Vector2_<float>{1, 1};
    const Viewport& view = device->currentViewport;
    auto clampTo = [](float value, int64_t low, int64_t high) {
        return int32_t(std::clamp<int64_t>(int64_t(value), low, high));
    };
    // Computed in 64 bits, so adding the width or height to the origin cannot wrap around. In a
    // view 1280 wide, a rectangle from 1400 to 1440 has both sides clamped to 1280 and so fails
    // the size test below.
    const int64_t left = view.X, top = view.Y, right = left + view.Width, bottom = top + view.Height;
    const pf::D3DRECT inside{clampTo(rect.x * scale.x, left, right), clampTo(rect.y * scale.y, top, bottom),
                             clampTo(rect.z * scale.x, left, right), clampTo(rect.w * scale.y, top, bottom)};
    // A rectangle that lies wholly outside leaves the depth at 0, so nothing passes.
    if (inside.x2 > inside.x1 && inside.y2 > inside.y1)
        device->Clear(1, &inside, 0, 1.0f, 0, false, true, false);
    device->BeginScene();
    MeshNodeCollector meshes;
    Scene::current->Enumerate(&meshes);
    // This pass must cover every mesh before any is counted; otherwise a mesh counted early could
    // still be hidden by one drawn later.
    for (const x::H<MeshNode>& mesh : meshes.nodes)
        DrawThroughQueue(*mesh);
    {
        PickingFlagScope picking;
        for (const x::H<MeshNode>& mesh : meshes.nodes) {
            // Reset just before the mesh's own draw, so the figure read afterwards belongs to this
            // pass alone. A single pixel is enough for a hit.
            mesh->pixelCount = 0;
            DrawThroughQueue(*mesh);
            if (mesh->pixelCount >= 1) {
                hits.emplace_back(mesh.GetPtr());
                PrintToConsole(x::FormatString(u"Node Selected: %s (%u)", mesh->maxName.c_str(),
                                               uint32_t(mesh->pixelCount)));
            }
        }
    }
    device->EndScene();
}

void ObjectMouseSelector::DrawSelection()
{
    DebugPanel* panel = GetDebugPanel();
    if (!panel)
        return;
    const x::Color4_<float> white{1, 1, 1, 1};
    for (const x::H<Node>& node : selection) {
        if (!node)
            continue;
        const x::Box_<float> b = node->GetWorldBox();
        const x::Vector3_<float> e{(b.max.x - b.min.x) * kBracketShare, (b.max.y - b.min.y) * kBracketShare,
                                   (b.max.z - b.min.z) * kBracketShare};
        // The three bits of corner choose the maximum or minimum on x, y and z. Corner 5 is binary
        // 101: maximum x, minimum y, maximum z, so its lines run towards smaller x, larger y and
        // smaller z.
        for (int corner = 0; corner < 8; ++corner) {
            const bool hx = corner & 1, hy = corner & 2, hz = corner & 4;
            const x::Vector3_<float> c{hx ? b.max.x : b.min.x, hy ? b.max.y : b.min.y, hz ? b.max.z : b.min.z};
            // Each bracket points from its corner into the box.
            panel->AddLine(c, {c.x + (hx ? -e.x : e.x), c.y, c.z}, white);
            panel->AddLine(c, {c.x, c.y + (hy ? -e.y : e.y), c.z}, white);
            panel->AddLine(c, {c.x, c.y, c.z + (hz ? -e.z : e.z)}, white);
        }
    }
}

void ObjectMouseSelector::Render()
{
    ImageRenderer* images = GetImageRenderer();
    if (boxVisible && images) {
        // The renderer's colour is shared with other drawing, so it is put back after the frame is
        // drawn.
        const x::Color4_<float> saved = images->color;
        images->color = {0, 1, 0, 0.5f};
        const float x0 = box.x, y0 = box.y, x1 = box.z, y1 = box.w;
        // Four thin bands, top, bottom, left and right, leave the inside of the box clear.
        images->DrawRect({x0, y0, x1, y0 + kBandWidth}, nullptr);
        images->DrawRect({x0, y1 - kBandWidth, x1, y1}, nullptr);
        images->DrawRect({x0, y0, x0 + kBandWidth, y1}, nullptr);
        images->DrawRect({x1 - kBandWidth, y0, x1, y1}, nullptr);
        images->color = saved;
    }
    root->Render(0);
    // Drawn after the box and the menu, so that the cursor lies on top of both.
    if (GlobalData* data = g_GlobalData.Get(); data && data->cursorImage)
        data->cursorImage->Draw(ObjectPickerMousePosition());
}

bool ObjectMouseSelector::HandleEvent(const ui::Event& event)
{
    // Only row clicks are taken. Any row click counts as handled, even one whose id is not the
    // Properties item.
    if (event.code != ui::kEventRowClicked)
        return false;
    if (event.id == kMenuProperties)
        ShowProperties();
    return true;
}

void ObjectMouseSelector::AddToSelection(Node* node) { selection.emplace_back(node); }

void ObjectMouseSelector::ShowProperties()
{
    // The panel takes plain pointers, in selection order; the handles in selection still hold the
    // nodes while the list is built and passed on.
    std::vector<x::ManipulatedObject*> objects;
    objects.reserve(selection.size());
    for (const x::H<Node>& node : selection)
        objects.push_back(node.GetPtr());
    GetPropertyPanel()->ShowObjectProperties(objects, u"UI");
}

} // namespace zo

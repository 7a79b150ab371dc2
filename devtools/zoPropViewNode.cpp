/*
 * Fills, lays out and draws the rows of a tree that shows reflected objects, and passes edits and
 * saves on to the objects and files behind them. Expanding an object row runs FillChildren, which
 * takes its objects in turn and makes object rows from their children and leaf rows from their
 * properties. A row that already exists takes further objects or properties instead of being
 * doubled, so one editor serves a whole selection. Objects must be added before the expansion,
 * since the fill reads the list as it stands then.
 */
#include "devtools/zoPropViewNode.h"

#include "devtools/uiSpinnerPropEdit.h"
#include "devtools/zoCompactStringEditor.h"
#include "devtools/zoFileViewNode.h"
#include "devtools/zoPropertyPanel.h"
#include "ui/2d/zoFont.h"
#include "ui/uiKeep.h"
#include "ui/uiScreenLines.h"

namespace zo {

namespace {

const ui::GfxTreeNode::Colour kPropRowColour{0, 1, 0, 1};
const ui::GfxTreeNode::Colour kObjectRowColour{1, 1, 1, 1};
const ui::GfxTreeNode::Colour kEmptyRowColour{1, 0, 0, 1};
const x::Color4_<float> kGuideLineColour{0, 0, 0.7f, 0.7f};

constexpr int32_t kIntType = 3;
constexpr int32_t kFloatType = 4;

// A child's own name, shown after its element: "name", else "Name"; empty without one.
std::u16string ChildName(x::ManipulatedObject* child)
{
    x::Class* cls = child->GetClass();
    x::ClassProperty* name = cls->FindProperty(u"name");
    if (!name)
        name = cls->FindProperty(u"Name");
    if (!name)
        return {};
    return x::Property(x::H<x::ManipulatedObject>(child), x::H<x::ClassProperty>(name)).GetText();
}

// Cuts a row's text back to its element, so "lid.^5Red" gives "lid"; without a dot, find returns
// npos and the whole text comes back.
std::u16string BeforeFirstDot(const std::u16string& text) { return text.substr(0, text.find(u'.')); }

} // namespace

PropViewNode::PropViewNode(const std::u16string& text, bool leaf, const std::u16string& typeText)
    : GfxTreeNode(text, leaf, leaf ? kPropRowColour : kObjectRowColour)
{
    if (leaf)
        return;
    // Only object rows get a type label; a property row has returned above and gets its editor
    // from CreateEditor.
    typeLabel = new ui::GfxLabel;
    typeLabel->SetTextScale(0.6f);
    typeLabel->SetTextColor({0, 1, 1, 1});
    typeLabel->SetText(typeText);
    Window::AddChild(typeLabel.GetPtr());
}

PropViewNode::~PropViewNode() = default;

PropertyPanel* PropViewNode::GetPanel() const
{
    // The panel is found by walking up the window parents, so a row not yet attached under one
    // gives null.
    for (Window* w = GetParent(); w; w = w->GetParent())
        if (auto* panel = dynamic_cast<PropertyPanel*>(w))
            return panel;
    return nullptr;
}

ui::Window* PropViewNode::GetValueWindow() const
{
    if (editor)
        return editor.GetPtr();
    return typeLabel.GetPtr();
}

void PropViewNode::AddObject(x::ManipulatedObject* object, FileViewNode* file)
{
    // Null objects are dropped here, so a row made for an empty child slot holds no entry and
    // FillChildren colours it as empty.
    if (object)
        objects.emplace_back(x::H<x::ManipulatedObject>(object), file);
}

void PropViewNode::AddFileObjects(FileViewNode* file)
{
    if (!file)
        return;
    for (x::ManipulatedObject* object : file->objects)
        AddObject(object, file);
}

void PropViewNode::AddProperty(const x::Property& property, FileViewNode* file)
{
    properties.emplace_back(property, file);
}

void PropViewNode::CreateEditor(const x::Property& property)
{
    // The first property of a row picks the editor for all that merge into it later. The editor
    // gets the address of the list, which FillFromObject fills only after this call, so the first
    // read waits for UpdateChildren.
    switch (property.GetValueType()) {
    case kIntType: editor = new ui::SpinnerPropEdit(&properties, true); break;
    case kFloatType: editor = new ui::SpinnerPropEdit(&properties, false); break;
    default: editor = new CompactStringEditor(&properties); break;
    }
    Window::AddChild(editor.GetPtr());
}

void PropViewNode::FillChildren()
{
    if (leaf)
        return;
    if (objects.empty()) {
        SetTextColor(kEmptyRowColour);
        return;
    }
    // The fill adds rows; the entries stay as they are while it runs.
    const std::vector<ObjectEntry> entries = objects;
    for (const ObjectEntry& entry : entries)
        FillFromObject(entry.first.GetPtr(), entry.second);
}

void PropViewNode::FillFromObject(x::ManipulatedObject* object, FileViewNode* file)
{
    if (!object)
        return;
    ui::Keep keep(this);
    const x::ObjectManipulator manipulator = object->GetManipulator();
    x::ChildWalk walk;
    for (manipulator.BeginChildren(walk); !manipulator.IsChildEnd(walk); manipulator.NextChild(walk)) {
        const std::u16string element = manipulator.GetChildLabel(walk);
        x::ManipulatedObject* child = manipulator.GetChild(walk);
        PropViewNode* merged = nullptr;
        // Only the part before the dot is compared, because the row's text carries the name of the
        // first object's child: "lid" from a second object still joins "lid.^5Red", whatever its
        // own child is called.
        for (GfxTreeNode* row : DirectChildren())
            if (BeforeFirstDot(row->text.str) == element) {
                merged = dynamic_cast<PropViewNode*>(row);
                break;
            }
        if (merged) {
            merged->AddObject(child, file);
            continue;
        }
        std::u16string text = element;
        // An empty slot still gets a row, with this type text; a later object that has a child
        // there joins the row but leaves its text and type unchanged.
        std::u16string type = u"<N/A>";
        if (child) {
            const std::u16string name = ChildName(child);
            if (!name.empty())
                text += u".^5" + name;
            type = child->GetClass()->GetName();
        }
        x::H<PropViewNode> row(new PropViewNode(text, false, type));
        row->AddObject(child, file);
        row->SetDescription(manipulator.GetChildPropertyDescription(walk));
        AddChild(row.GetPtr(), true);
    }

    for (int32_t i = 0, n = manipulator.GetClassDescription()->GetPropertyCount(); i < n; ++i) {
        const x::Property property = manipulator.GetProperty(i);
        const std::u16string& name = property.GetName();
        PropViewNode* merged = nullptr;
        // Property rows carry the bare name, so here the whole text has to match.
        for (GfxTreeNode* row : DirectChildren())
            if (row->text.str == name) {
                merged = dynamic_cast<PropViewNode*>(row);
                break;
            }
        if (merged) {
            merged->AddProperty(property, file);
            continue;
        }
        x::H<PropViewNode> row(new PropViewNode(name, true, u""));
        row->CreateEditor(property);
        row->AddProperty(property, file);
        row->SetDescription(property.GetDescription());
        AddChild(row.GetPtr(), true);
    }
}

bool PropViewNode::SetFocus()
{
    if (editor)
        return editor->SetFocus();
    return GfxTreeNode::SetFocus();
}

void PropViewNode::Layout(float y)
{
    GfxTreeNode::Layout(y);
    ui::Window* value = GetValueWindow();
    ui::GfxSimpleList* list = GetList();
    if (!value || !list)
        return;
    float left = screenPos.x;
    // Measured from the first row, not this one, so indentation does not shift the column: with
    // the first row at x 30, values start at 350.
    if (Window* first = list->GetFirstChild())
        left = first->screenPos.x;
    value->SetPos({left + kValueColumn, screenPos.y}, false);
    value->SetSize({kValueWidth, list->GetItemHeight()});
    value->UpdateScreenPositions();
}

void PropViewNode::UpdateChildren(ui::EventList& list)
{
    // The first read waits until the row is updated, when the fill has put in the properties of
    // all the objects; a later reread is up to RefreshEditor.
    if (editor && !editorRead) {
        editor->Refresh();
        editorRead = true;
    }
    GfxTreeNode::UpdateChildren(list);
}

void PropViewNode::RenderSelf(int32_t pass)
{
    GfxTreeNode::RenderSelf(pass);
    ui::ScreenLines* lines = ui::GetScreenLines();
    ui::Window* value = GetValueWindow();
    if (pass != 0 || !lines || !value)
        return;
    const float scale = text.scale.GetValue();
    const float width = text.font ? text.font->GetTextWidth(text.str.c_str(), scale) : 0;
    const float bottom = screenPos.y + size.GetValue().y;
    const ui::Rect target = value->GetScreenRect();
    lines->Begin();
    lines->AddScreenLine({screenPos.x + text.offset.x + width, bottom, 0}, {target.left, target.bottom, 0},
                         kGuideLineColour);
    lines->End();
}

void PropViewNode::OnSelect()
{
    if (PropertyPanel* panel = GetPanel())
        panel->SetStatusText(description);
}

void PropViewNode::OnDeselect()
{
    ui::Keep keep(this);
    if (PropertyPanel* panel = GetPanel())
        panel->SetStatusText(u"");
    // Leaving the row applies what its editor holds.
    if (editor)
        editor->Apply();
}

void PropViewNode::MarkModified()
{
    auto mark = [](FileViewNode* file) {
        if (!file)
            return;
        try {
            file->SetModified(true);
        } catch (...) {
            // one file that cannot be told leaves the others to be marked
        }
    };
    // A property row finds its files in its property entries, an object row in its object entries;
    // objects picked by a selector have no file and are skipped.
    if (leaf) {
        for (const PropertyEntry& entry : properties)
            mark(entry.second);
    } else {
        for (const ObjectEntry& entry : objects)
            mark(entry.second);
    }
}

void PropViewNode::RefreshEditor()
{
    if (leaf && editor)
        editor->Refresh();
}

void PropViewNode::SaveObjects()
{
    if (leaf)
        return;
    PropertyPanel* panel = GetPanel();
    // A row outside a panel falls back to the global manager.
    x::ObjectManager* manager = panel ? panel->GetObjectManager() : x::ObjectManager::Instance();
    for (const ObjectEntry& entry : objects)
        entry.first->SaveXml(manager ? manager->GetFileName(entry.first.GetPtr()) : std::u16string());
}

} // namespace zo

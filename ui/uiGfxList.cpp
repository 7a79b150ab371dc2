/*
 * Keeps a scrolling column of rows in a clipped client window, next to two bars and an optional
 * header strip. UpdateRect divides the list's area among these parts, and LayOutRows or PlaceRows
 * gives the rows their places inside the client. UpdateChildren runs the parts and notes whether
 * the client came through unchanged; UpdateSelf uses that note and turns the rows' events into
 * events of the list. The selection is an index that GetItem resolves to a row, and scrolling,
 * focus and highlight follow it. layoutSerial_ and cellLayout_ are stamps that let settled rows be
 * skipped.
 */
#include "ui/uiGfxList.h"

#include "base/xPackManager.h"
#include "base/xPath.h"
#include "engine/devices/zoInput.h"
#include "engine/devices/zoInputMouse.h"
#include "engine/devices/zoKeyboard.h"
#include "engine/devices/zoTexture.h"
#include "engine/devices/zoVirtualScreen.h"
#include "platform/input/pfKeyCodes.h"
#include "ui/2d/zoFont.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiKeep.h"
#include "base/xMath.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr float kRowsPerNotch = 3;
// A count asked for through reflection: more columns than the screen has pixels show nothing.
constexpr int32_t kMaxColumns = 4096;

// A control that rests on the value already: setting it once more changes nothing.
template <class T>
bool RestsAt(zo::AnimControl<T>& control, const T& value)
{
    return !control.IsPlaying() && control.GetOffset() == value && control.GetValue() == value;
}

} // namespace

// Hands back a picture in each case: a file that is not in the packs, or that fails to load,
// leaves it with an empty texture handle, so callers need not test for null.
x::H<zo::Image> LoadInterfaceImage(const std::u16string& fileName, const x::Vector4_<float>& rect)
{
    x::H<zo::Texture> texture;
    x::PackFileRef found;
    if (x::g_PackManager && x::g_PackManager->Find(x::file::NormalizePath(fileName.c_str()), found)) {
        // The scope object covers this one load and ends with the block.
        zo::NoTextureQualityScope interfaceImage;
        try {
            zo::LoadTexture(texture, fileName, false, true);
        } catch (const std::exception&) {
            texture = nullptr;   // a picture that does not load leaves the bar plain
        }
    }
    return x::H<zo::Image>(new zo::Image(rect, texture.GetPtr()));
}

// --- the row --------------------------------------------------------------------------------

void GfxList::Node::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxList:Node", &x::NewObject<Node>);
    cls.AddChildObject(u"text", &Node::text, u"текст элемента списка");
}

GfxList::Node::Node()
{
    text.normalColor = {1, 1, 1, 1};
    text.disabledColor = {0.5f, 0.5f, 0.5f, 1};
    color.SetOffset({1, 1, 1, 0.5f});
}

GfxList::Node::Node(const Node& other)
    : x::ImplementType<Node, GfxRect>(other), text(other.text), highlighted(other.highlighted),
      selectable(other.selectable), index(other.index)
{
}

void GfxList::Node::Render(int32_t pass)
{
    Window* up = GetParent();
    if (!up)
        return;
    const float top = screenPos.y, height = size.GetValue().y;
    const float parentTop = up->screenPos.y, parentHeight = up->size.GetValue().y;
    // Skips a row that lies wholly above or below its parent. With a parent from 100 to 300, a row
    // at 290 is drawn and one at 300 is not, since edges that merely touch do not count. The
    // sideways position is not tested.
    if (top < parentTop + parentHeight && parentTop < top + height)
        Window::Render(pass);
}

void GfxList::Node::RenderSelf(int32_t pass)
{
    // The flag lasts for one drawing: the list raises it on the selected row right before
    // rendering the client, so clearing it here lets the background go once another row is
    // selected.
    if (highlighted) {
        GfxRect::RenderSelf(pass);
        highlighted = false;
    }
    if (pass != 0)
        return;
    // Chosen at each draw, so a change of selectable or of either colour needs no further call.
    text.color.SetOffset(selectable ? text.normalColor : text.disabledColor);
    text.Draw(screenPos);
}

void GfxList::Node::OnMouseMove(EventList& list)
{
    Append(list, {index, 0, kEventRowUnderMouse, this});
    Window::OnMouseMove(list);
}

bool GfxList::Node::OnPress(EventList& list, bool byMouse)
{
    if (!selectable)
        return false;
    // A mouse press selects and takes the focus, while a press from elsewhere also counts as an
    // activation and raises both events. A row that is not selectable returned before this and
    // raises neither.
    Append(list, {index, 0, kEventRowClicked, this});
    if (byMouse)
        SetFocus();
    else
        OnDoubleClick(list);
    return true;
}

void GfxList::Node::OnDoubleClick(EventList& list) { Append(list, {index, 0, kEventRowDoubleClicked, this}); }

// --- the list: construction --------------------------------------------------------------------

void GfxList::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxList", &x::NewObject<GfxList>);
    cls.AddChildHandle(u"vSlider", &GfxList::vSlider, u"вертикальный слайдер");
    cls.AddChildHandle(u"hSlider", &GfxList::hSlider, u"горизонтальный слайдер");
    cls.AddChildHandle(u"client", &GfxList::client,
                       u"клиентская область; ее размеры и положение определяются автоматически");
    cls.AddChildHandle(u"headers", &GfxList::headers, u"окно заголовков колонок");
    cls.AddPublicProperty(u"selectedColor", &GfxList::selectedColor, u"цвет фона выделенного элемента");
    cls.AddProtectedProperty(u"selectedItem", &GfxList::GetSelectedItem, &GfxList::SetSelectedItemProperty,
                             u"индекс выделенной строки списка; -1 означает отсутствие выделенной строки");
    cls.AddProtectedProperty(u"itemHeight", &GfxList::GetItemHeight, &GfxList::SetItemHeight,
                             u"высота элементов списка");
    cls.AddProtectedProperty(u"sliderWidth", &GfxList::GetSliderWidth, &GfxList::SetSliderWidth,
                             u"ширина вертикального и горизонтального слайдеров");
    cls.AddProtectedProperty(u"sliderOffset", &GfxList::GetSliderOffset, &GfxList::SetSliderOffset,
                             u"смещение области прокрутки слайдера относительно его краев");
    cls.AddPublicProperty(u"menuMode", &GfxList::menuMode,
                          u"если не 0, то любое движение мыши в области списка выделяет соответствующий элемент списка");
    cls.AddProtectedProperty(u"border", &GfxList::GetBorder, &GfxList::SetBorder, u"ширина краев списка");
    cls.AddProtectedProperty(u"itemSpacing", &GfxList::GetItemSpacing, &GfxList::SetItemSpacing, u"");
    cls.AddProtectedPropertyList(u"columnX", &GfxList::GetColumns, &GfxList::SetColumns,
                                 u"смещения колонок списка по X");
    cls.AddPublicProperty(u"headersHeight", &GfxList::headersHeight, u"высота строки заголовка");
    cls.AddPublicProperty(u"headersEnabled", &GfxList::headersEnabled,
                          u"если не ноль, заголовки колонок отображаются");
    cls.AddMethod(new x::StdClassMethod<void, Node*>(u"AddItem", u"добавляет в список новую строку", u"pNode",
                                                      &GfxList::AddItem));
    cls.AddMethod(new x::StdClassMethod<void, int32_t>(u"SetColumnCount", u"устанавливает количество колонок списка",
                                                        u"nCount", &GfxList::SetColumnCount));
    cls.AddMethod(new x::StdClassMethod<void, void>(
        u"UpdateList", u"пересчитывает параметры списка (размеры элементов)", u"", &GfxList::UpdateList));
    cls.AddMethod(new x::StdClassMethod<void, void>(u"UpdateRect", u"пересчитывает размеры списка", u"",
                                                     &GfxList::UpdateRect));
}

GfxList::GfxList()
{
    color.SetOffset({0, 0, 0, 0});
    auto makeBar = [this](const char16_t* background, bool vertical) {
        // Makes a hidden bar whose knob is a square of sliderWidth. The background is sliderWidth
        // across and takes its length from the new slider's own size. UpdateRect decides later
        // whether the bar shows and where.
        x::H<GfxSlider> bar(new GfxSlider);
        bar->SetVisible(false);
        bar->image = LoadInterfaceImage(u"engine\\slider.*", {0, 0, sliderWidth, sliderWidth});
        bar->imageColor.SetOffset({1, 1, 1, 1});
        const V2 s = bar->size.GetValue();
        bar->imageBg = LoadInterfaceImage(background, vertical ? V4{0, 0, sliderWidth, s.y} : V4{0, 0, s.x, sliderWidth});
        bar->imageBgColor.SetOffset({0.3f, 0.5f, 0.7f, 0.5f});
        return bar;
    };
    vSlider = makeBar(u"engine\\vslider_bg.*", true);
    hSlider = makeBar(u"engine\\hslider_bg.*", false);
    client = new GfxImage;
    client->color.SetOffset({0, 0, 0, 0});
    client->clipChildren = true;
    client->SetPos({0, 0}, true);
    // Has to come last, since the bars are given the client as their scroll target.
    AttachParts();
}

GfxList::GfxList(const GfxList& other)
    : x::ImplementType<GfxList, GfxImage>(other), vSlider(other.vSlider), hSlider(other.hSlider),
      client(other.client), headers(other.headers), selectedColor(other.selectedColor),
      selectedItem(other.selectedItem), itemHeight(other.itemHeight), sliderWidth(other.sliderWidth),
      sliderOffset(other.sliderOffset), menuMode(other.menuMode), border(other.border),
      itemSpacing(other.itemSpacing), columnX(other.columnX), headersHeight(other.headersHeight),
      headersEnabled(other.headersEnabled), selectionChanged_(other.selectionChanged_)
{
}

GfxList::~GfxList()
{
    // The bar can outlive the list if someone else holds a handle to it, and it would then call
    // ShiftHeaders on a dead object. The comparison with hSlider avoids touching a remembered bar
    // that has since been replaced.
    if (connectedBar_ && connectedBar_ == hSlider.GetPtr())
        connectedBar_->onValueChanged.Disconnect(this, &GfxList::ShiftHeaders);
    client = nullptr;
    hSlider = nullptr;
    vSlider = nullptr;
    headers = nullptr;
}

// Can be run again at will, as the constructor and OnLoaded both do: the old connection is dropped
// first, so one move of the bar does not reach ShiftHeaders twice. It also has to follow any
// replacement of a bar or the client, because the bars keep a plain pointer to the client as their
// scroll target.
void GfxList::AttachParts()
{
    if (connectedBar_ && connectedBar_ == hSlider.GetPtr())
        connectedBar_->onValueChanged.Disconnect(this, &GfxList::ShiftHeaders);
    connectedBar_ = nullptr;
    for (GfxSlider* bar : {vSlider.GetPtr(), hSlider.GetPtr()}) {
        if (!bar)
            continue;
        bar->scrollTarget = client.GetPtr();
        bar->SetParent(this);
        bar->parentRelative = true;
    }
    if (hSlider) {
        hSlider->onValueChanged.Connect(this, &GfxList::ShiftHeaders);
        connectedBar_ = hSlider.GetPtr();
    }
    if (client) {
        client->clipChildren = true;
        client->SetParent(this);
        client->parentRelative = true;
    }
}

void GfxList::OnLoaded()
{
    Window::OnLoaded();
    if (headers) {
        headers->SetParent(this);
        headers->parentRelative = true;
    }
    AttachParts();
    // The reader sets the attributes before the size and the rows, so the setters that lay
    // the list out ran too early: once more with everything in place.
    UpdateRect();
    UpdateList();
    // The selection read from the attributes found no rows at that time and fell back to -1; the
    // remembered value is applied now that the rows are in place.
    SetSelectedItem(pendingSelection_);
}

// --- reflected setters ------------------------------------------------------------------------

void GfxList::SetSelectedItemProperty(int32_t value)
{
    // Remembered even when no such row exists yet, for OnLoaded to try again.
    pendingSelection_ = value;
    SetSelectedItem(value);
}

void GfxList::SetItemHeight(float value)
{
    itemHeight = value;
    UpdateList();
}

void GfxList::SetItemSpacing(float value)
{
    itemSpacing = value;
    UpdateList();
}

void GfxList::SetColumns(const std::vector<float>& value)
{
    columnX = value;
    UpdateList();
}

void GfxList::SetSliderWidth(float value)
{
    sliderWidth = value;
    UpdateRect();
}

void GfxList::SetSliderOffset(float value)
{
    sliderOffset = value;
    UpdateRect();
}

void GfxList::SetBorder(const V4& value)
{
    border = value;
    UpdateRect();
}

// --- rows ---------------------------------------------------------------------------------------

int32_t GfxList::AddNode(Node* row, bool update)
{
    if (!row || !client)
        return -1;
    // Keeps the row alive until the client has its own handle to it, so a freshly made row can be
    // passed in directly.
    x::H<Node> keep(row);
    ++layoutSerial_;
    row->SetPos({0, 0}, false);
    row->SetSize({0, 0});
    // Zero matches no layout stamp, so PlaceRows will place the cells of this row whatever list it
    // came from.
    row->placedCells = 0;
    // Removed children leave holes in the child list. Closing them first makes the child count
    // equal to the index the new row will have.
    client->CompactChildren();
    const int32_t index = client->GetChildCount();
    client->AddChild(row);
    // A caller adding many rows can pass false and lay out once at the end, instead of walking all
    // the rows for each one added.
    if (update) {
        UpdateList();
        UpdateRect();
    }
    return index;
}

void GfxList::Clear()
{
    if (!client || client->GetLiveChildCount() == 0)
        return;
    // Asked before the rows go, because afterwards the focused window no longer has the client
    // among its ancestors.
    const bool focusInside = FocusWindow && (FocusWindow == client.GetPtr() || FocusWindow->HasAncestor(client.GetPtr()));
    ++layoutSerial_;
    client->RemoveAllChildren();
    client->CompactChildren();
    selectedItem = -1;
    selectionChanged_ = false;   // the rows it was about are gone
    // Without rows the content height is zero or less for a spacing of zero or more, so the
    // vertical bar hides and the client gets its room back.
    UpdateRect();
    if (focusInside)
        SetFocus();
}

// Swaps the set of rows while leaving alone those that are in both the old and the new set: they
// keep their parent, their place and their cell stamp, so PlaceRows has little to do for them.
// Nothing is laid out here, so a call to PlaceRows has to follow.
void GfxList::ReplaceNodes(const std::vector<x::H<Node>>& rows)
{
    if (!client)
        return;
    ++layoutSerial_;
    const bool hadRows = client->GetLiveChildCount() != 0;
    const bool focusInside =
        hadRows && FocusWindow && (FocusWindow == client.GetPtr() || FocusWindow->HasAncestor(client.GetPtr()));
    std::vector<const Window*> wanted;
    wanted.reserve(rows.size());
    for (const x::H<Node>& row : rows)
        if (row && row->GetParent() == client.GetPtr())
            wanted.push_back(row.GetPtr());
    // Sorted by address so that each old row is looked up by binary search; comparing the two
    // lists pair by pair would grow with the product of their lengths.
    std::sort(wanted.begin(), wanted.end());
    const auto stays = [&wanted](const Window* w) { return std::binary_search(wanted.begin(), wanted.end(), w); };
    std::vector<x::H<Window>> previous;
    // Moving the old handles aside leaves the client's list free to be refilled, and keeps the
    // departing rows alive until this method returns.
    previous.swap(client->childs);
    client->removedCount = 0;
    for (const x::H<Window>& entry : previous)
        if (entry && !stays(entry.GetPtr()))
            entry->SetParent(nullptr);
    if (hadRows) {
        // What Clear does once the rows are gone, but for the scroll, which stays.
        selectedItem = -1;
        selectionChanged_ = false;
        // The selection is already -1 here, so the focus goes to the list itself and not to one of
        // the rows being exchanged.
        if (focusInside)
            SetFocus();
    }
    client->childs.reserve(rows.size());
    for (const x::H<Node>& held : rows) {
        Node* row = held.GetPtr();
        if (!row)
            continue;
        client->childs.emplace_back(row);
        if (stays(row))
            continue;
        // AddNode's start in the corner, for PlaceRows to place.
        row->SetPos({0, 0}, false);
        row->SetSize({0, 0});
        row->placedCells = 0;
        row->SetParent(client.GetPtr());
    }
}

int32_t GfxList::GetItemCount() const { return client ? client->GetLiveChildCount() : 0; }

GfxList::Node* GfxList::GetItem(int32_t index) const
{
    if (!client || index < 0 || index >= GetItemCount())
        return nullptr;
    for (int32_t i = index; i < client->GetChildCount(); ++i)
        if (Window* w = client->GetChild(i))
            return x::DynamicCast<Node>(w);
    return nullptr;
}

GfxList::Node* GfxList::RowOf(const BaseObject* sender) const
{
    if (!client || !sender)
        return nullptr;
    // The sender is compared by address and not read, so an event from any other object just finds
    // no row.
    for (const x::H<Window>& entry : client->childs)
        if (entry && static_cast<const BaseObject*>(entry.GetPtr()) == sender)
            return x::DynamicCast<Node>(entry.GetPtr());
    return nullptr;
}

Window* GfxList::FindItem(int32_t itemId)
{
    if (!client)
        return nullptr;
    if (client->id == itemId)
        return client.GetPtr();
    return client->FindChild(itemId);
}

bool GfxList::SetSelectedItem(int32_t index)
{
    if (index == selectedItem)
        return false;
    Node* row = GetItem(index);
    // An index outside the rows clears the selection. That returns false and does not by itself
    // raise a selection event.
    if (!row) {
        selectedItem = -1;
        return false;
    }
    if (vSlider && client) {
        // A row's position is measured from the client's top and already includes the scroll. In a
        // client 100 high with rows of 20, a row at 90 scrolls on by 90 + 20 - 100 = 10, and a row
        // at -15 scrolls back by 15. A row in full view leaves the value as it was.
        const float y = row->pos.GetValue().y;
        float v = vSlider->value.y;
        if (y < 0)
            v += y;
        else if (y + itemHeight > client->size.GetValue().y)
            v += y + itemHeight - client->size.GetValue().y;
        vSlider->SetValue({vSlider->value.x, v});
    }
    Node* previous = GetItem(selectedItem);
    selectedItem = index;
    selectionChanged_ = true;
    // The focus moves along only if it was on the old row, inside it or on the list, so selecting
    // from code does not take it from another window. selectedItem is already the new index, which
    // is where SetFocus looks.
    const bool focusOnPrevious = previous && FocusWindow && (FocusWindow == previous || FocusWindow->HasAncestor(previous));
    if (focusOnPrevious || FocusWindow == this)
        SetFocus();
    return true;
}

bool GfxList::SelectItemAtY(float y)
{
    const int32_t n = GetItemCount();
    Node* first = GetItem(0);
    if (n == 0 || !first)
        return false;
    // The first row's screen position carries the scroll, so y is matched against where the rows
    // are now. With the top at 100, rows of 20 and no spacing, 145 gives row 2. Points above or
    // below the rows give the first or the last one.
    const float top = first->screenPos.y;
    int32_t index = 0;
    if (y < top)
        index = 0;
    else if (y > top + float(n) * itemHeight)
        index = n - 1;
    else if (itemHeight > 0)
        index = int32_t(std::min((y - top) / itemHeight, float(n - 1)));   // clamped before it becomes an integer
    return SetSelectedItem(index);
}

GfxList::ScrollState GfxList::GetScrollState() const
{
    return {selectedItem, hSlider ? hSlider->value.x : 0, vSlider ? vSlider->value.y : 0};
}

void GfxList::SetScrollState(const ScrollState& state)
{
    if (vSlider)
        vSlider->SetValue({0, state.scrollY});
    if (hSlider)
        hSlider->SetValue({state.scrollX, 0});
    // Comes after the bars, because selecting a row may scroll further to bring it into view.
    SetSelectedItem(state.selectedItem);
}

// --- columns and headers ------------------------------------------------------------------------

void GfxList::SetColumnCount(int32_t count) { columnX.resize(size_t(std::clamp(count, 0, kMaxColumns)), 0.0f); }

void GfxList::SetColumnX(int32_t index, float x)
{
    // An index without a column is ignored. The new offset is just stored here; the rows take it
    // over at the next UpdateList or PlaceRows.
    if (index >= 0 && index < int32_t(columnX.size()))
        columnX[size_t(index)] = x;
}

float GfxList::GetColumnX(int32_t index) const
{
    return index >= 0 && index < int32_t(columnX.size()) ? columnX[size_t(index)] : 0.0f;
}

void GfxList::EnableHeaders(bool enable)
{
    // The cell count is compared too, so calling this again after the number of columns changed
    // rebuilds the strip. A rebuild starts from blank labels, and windows put in by SetHeaderCell
    // are lost.
    if (enable == headersEnabled && headers && headers->GetChildCount() == int32_t(columnX.size()))
        return;
    if (enable) {
        headers = new Window;
        headers->SetParent(this);
        headers->parentRelative = true;
        headers->clipChildren = true;
        for (size_t i = 0; i < columnX.size(); ++i) {
            x::H<GfxLabel> cell(new GfxLabel);
            cell->parentRelative = true;
            headers->AddChild(cell.GetPtr());
        }
    } else {
        headers = nullptr;
    }
    headersEnabled = enable;
}

void GfxList::SetHeaderCell(int32_t index, Window* window)
{
    if (!headersEnabled || !headers || index < 0 || index >= headers->GetChildCount())
        return;
    // A null window leaves an empty slot, which is why the loops over header cells test each one.
    headers->SetChildAt(window, index);
    if (window)
        window->SetParent(headers.GetPtr());
}

void GfxList::SetHeaderText(int32_t index, const std::u16string& text)
{
    if (!headersEnabled || !headers)
        return;
    if (auto* label = x::DynamicCast<GfxLabel>(headers->GetChild(index)))
        label->SetText(text);
}

void GfxList::ShiftHeaders(V2 value)
{
    if (!headersEnabled || !headers)
        return;
    for (size_t i = 0; i < columnX.size() && i < size_t(headers->GetChildCount()); ++i)
        if (Window* cell = headers->GetChild(int32_t(i)))
            cell->SetPos({columnX[i] - value.x, -value.y}, true);
}

// --- layout -------------------------------------------------------------------------------------

void GfxList::UpdateList() { LayOutRows(true); }

void GfxList::LayOutRows(bool screenPositions)
{
    if (!client)
        return;
    ++layoutSerial_;
    cellLayout_ = 0;   // whatever PlaceRows placed, it places again
    Node* first = GetItem(0);
    // Starting from where the first row stands keeps the vertical scroll: a list scrolled by 40
    // has that row at -40, and the others line up below it.
    float y = first ? first->pos.GetValue().y : 0;
    const float clientWidth = client->size.GetValue().x;
    float rowWidth = clientWidth;
    if (!columnX.empty() && columnX.back() > rowWidth)
        rowWidth = columnX.back();
    int32_t index = 0;
    for (size_t r = 0; r < client->childs.size(); ++r) {
        auto* row = x::DynamicCast<Node>(client->childs[r].GetPtr());
        if (!row)
            continue;
        row->SetPos({0, y}, true);
        row->SetSize({rowWidth, itemHeight});
        PlaceCells(*row, clientWidth);
        // Callers that pass false have to refresh the screen positions themselves.
        if (screenPositions)
            row->UpdateScreenPositions();
        row->index = index++;
        y += itemHeight + itemSpacing;
    }
}

void GfxList::PlaceCells(Node& row, float clientWidth)
{
    // Children beyond the columns have no column to go to and keep their place.
    size_t column = 0;
    // Each cell reaches to the start of the next column and the last one to the client's edge.
    // Columns at 0, 100 and 250 in a client 400 wide give widths of 100, 150 and 150. A last
    // column that starts beyond the edge gets width 0 instead of a negative one, and an empty
    // child slot uses up no column.
    for (size_t c = 0; c < row.childs.size() && column < columnX.size(); ++c) {
        Window* cell = row.childs[c].GetPtr();
        if (!cell)
            continue;
        const float left = columnX[column];
        const float right = column + 1 < columnX.size() ? columnX[column + 1] : std::max(clientWidth, columnX[column]);
        // A cell that stays in its column is not placed again: the row's walk gives it its
        // screen position, and a rebuild keeps most cells where they were.
        if (!cell->parentRelative || !RestsAt(cell->pos, V2{left, 0}))
            cell->SetPos({left, 0}, true);
        if (!RestsAt(cell->size, V2{right - left, itemHeight}))
            cell->SetSize({right - left, itemHeight});
        ++column;
    }
}

void GfxList::PlaceRows()
{
    if (!client)
        return;
    // The bars first: they take their room from the client and may scroll back to fit.
    UpdateRect();
    // The sliders' values are how far the rows have been moved.
    const float x0 = hSlider ? -hSlider->value.x : 0;
    // Unlike LayOutRows, this takes the start from the bar and not from the first row, so it also
    // suits rows that have just been put in and stand in the corner.
    float y = vSlider ? -vSlider->value.y : 0;
    const float clientWidth = client->size.GetValue().x;
    const float rowWidth = !columnX.empty() && columnX.back() > clientWidth ? columnX.back() : clientWidth;
    // A row whose cells were placed under this very layout keeps them: its cells are not
    // even read, which is most of the time a large list takes here.
    static uint64_t layouts = 0;
    // These are the inputs of PlaceCells; if one differs, a new stamp makes the stamps on the rows
    // stale. The counter is shared by all lists and starts from 1, so a row brought over from
    // another list cannot match by chance and 0 stays free for "never placed".
    if (cellLayout_ == 0 || placedColumns_ != columnX || placedItemHeight_ != itemHeight ||
        placedClientWidth_ != clientWidth) {
        placedColumns_ = columnX;
        placedItemHeight_ = itemHeight;
        placedClientWidth_ = clientWidth;
        cellLayout_ = ++layouts;
    }
    int32_t index = 0;
    for (const x::H<Window>& entry : client->childs) {
        auto* row = x::DynamicCast<Node>(entry.GetPtr());
        if (!row)
            continue;
        // A row that already rests on its spot is neither moved nor walked for screen positions,
        // which is what makes a rebuild with few changes cheap.
        const bool moved = !row->parentRelative || !RestsAt(row->pos, V2{x0, y});
        if (moved)
            row->SetPos({x0, y}, true);
        if (!RestsAt(row->size, V2{rowWidth, itemHeight}))
            row->SetSize({rowWidth, itemHeight});
        if (row->placedCells != cellLayout_)
            PlaceCells(*row, clientWidth);
        row->placedCells = cellLayout_;
        if (moved)
            row->UpdateScreenPositions();
        row->index = index++;
        y += itemHeight + itemSpacing;
    }
}

void GfxList::UpdateRect()
{
    ++layoutSerial_;
    const V2 s = size.GetValue();
    const int32_t n = GetItemCount();
    // There is one gap fewer than there are rows: 10 rows of 20 with a spacing of 2 make 10 * 22 -
    // 2 = 218.
    const float contentHeight = float(n) * (itemHeight + itemSpacing) - itemSpacing;
    const float contentWidth = columnX.empty() ? 0 : columnX.back();
    float cx = border.x, cy = border.y;
    // The border is stored as left, top, right and bottom, so x and z narrow the width while y and
    // w take from the height.
    float cw = s.x - border.x - border.z, ch = s.y - border.y - border.w;
    if (headersEnabled && headers) {
        headers->SetPos({0, 0}, true);
        headers->SetSize({s.x, headersHeight});
        const float present = client ? client->size.GetValue().x : 0;
        for (size_t i = 0; i < columnX.size() && i < size_t(headers->GetChildCount()); ++i) {
            Window* cell = headers->GetChild(int32_t(i));
            if (!cell)
                continue;
            const float right = i + 1 < columnX.size() ? columnX[i + 1] : std::max(present, columnX[i]);
            cell->SetPos({columnX[i], 0}, true);
            cell->SetSize({right - columnX[i], headersHeight});
        }
        cy += headersHeight;
        ch -= headersHeight;
    }
    // Each bar narrows the room the other one tests against, so both are asked twice.
    bool needV = false, needH = false;
    auto testV = [&] {
        if (!needV && contentHeight > ch) {
            needV = true;
            cw -= sliderWidth;
        }
    };
    auto testH = [&] {
        if (!needH && contentWidth > cw) {
            needH = true;
            ch -= sliderWidth;
        }
    };
    // Say the room is 200 by 100, the bars 16 wide and the content 210 by 90. The height fits at
    // first, but the width does not and the lower bar leaves 84; now 90 is too high as well, the
    // side bar appears and the room is 184 by 84.
    testV();
    testH();
    testV();
    testH();
    if (hSlider) {
        hSlider->SetPos({cx, cy + ch}, true);
        hSlider->SetSize({cw, sliderWidth});
        hSlider->SetVisible(needH);
        if (needH) {
            hSlider->SetMoveRect({sliderOffset, sliderWidth / 2, cw - sliderOffset, sliderWidth / 2});
            // The range is the part of the content that does not fit, 210 - 184 = 26 in the
            // example above, so the far end of the bar shows the last of the content. The client
            // later gets this same width.
            hSlider->SetDataRect({0, 0, contentWidth - cw, 0});
        } else {
            hSlider->SetDataRect({0, 0, 0, 0});
        }
    }
    if (vSlider) {
        vSlider->SetPos({cx + cw, cy}, true);
        vSlider->SetSize({sliderWidth, ch});
        vSlider->SetVisible(needV);
        if (needV) {
            vSlider->SetMoveRect({sliderWidth / 2, sliderOffset, sliderWidth / 2, ch - sliderOffset});
            vSlider->SetDataRect({0, 0, 0, contentHeight - ch});
        } else {
            // An empty range leaves a hidden bar with nothing to scroll.
            vSlider->SetDataRect({0, 0, 0, 0});
        }
    }
    if (client) {
        client->SetPos({cx, cy}, true);
        client->SetSize({cw, ch});
    }
}

void GfxList::SetSize(const V2& value)
{
    Window::SetSize(value);
    UpdateRect();
}

void GfxList::UpdateScreenPositions()
{
    Window::UpdateScreenPositions();
    // The parts hang on handles of their own and are not in the list's child list, so the base
    // call does not reach them.
    for (Window* part : {static_cast<Window*>(vSlider.GetPtr()), static_cast<Window*>(hSlider.GetPtr()),
                         static_cast<Window*>(client.GetPtr()), headers.GetPtr()})
        if (part)
            part->UpdateScreenPositions();
}

// --- focus ----------------------------------------------------------------------------------------

bool GfxList::SetFocus()
{
    // The selected row stands in for the list. Without a selection, or when that row cannot take
    // the focus, the list holds it and its own key handling still works.
    if (Node* row = GetItem(selectedItem); row && row->CanTakeFocus())
        return row->SetFocus();
    return Window::SetFocus();
}

Window* GfxList::GetFocusedItem()
{
    if (!client || !FocusWindow)
        return nullptr;
    // Focus on a cell inside a row counts as focus on that row.
    for (const x::H<Window>& entry : client->childs)
        if (entry && (FocusWindow == entry.GetPtr() || FocusWindow->HasAncestor(entry.GetPtr())))
            return entry.GetPtr();
    return nullptr;
}

// --- update ---------------------------------------------------------------------------------------

void GfxList::UpdateChildren(EventList& list)
{
    // Handlers run by the parts may release the list, so it is held until the walk is over. For
    // the same reason each part is updated through a handle of its own.
    Keep self(this);
    if (headersEnabled)
        if (x::H<Window> h = headers)
            h->Update(list);
    for (Window* part : {static_cast<Window*>(vSlider.GetPtr()), static_cast<Window*>(hSlider.GetPtr())})
        if (x::H<Window> held{part})
            held->Update(list);
    clientSettled_ = false;
    if (x::H<Window> held = client) {
        // Asked before the update, since the update itself can move the focus or the capture.
        const bool quiet = ClientUpdateIsQuiet();
        // The shared flag is cleared so that it tells about this walk alone, and afterwards joined
        // with its earlier value so that an enclosing walk loses nothing.
        const bool partialAround = std::exchange(UpdateWalkPartial, false);
        held->Update(list);
        // The handle is compared again because a handler may have put another client in place
        // during the update.
        clientSettled_ = quiet && !UpdateWalkPartial && held == client;
        UpdateWalkPartial = UpdateWalkPartial || partialAround;
        if (clientSettled_)
            settledPlace_ = GetClientPlace();
    }
    Window::UpdateChildren(list);
}

bool GfxList::ClientUpdateIsQuiet() const
{
    // Any listener on the window update event might change a row, so a single connection is enough
    // to give up the shortcut.
    if (!client || !client->clipChildren || WindowUpdateEvent.GetConnectionCount() != 0)
        return false;
    const auto inside = [this](const Window* w) {
        return w && (w == client.GetPtr() || w->HasAncestor(client.GetPtr()));
    };
    if (inside(FocusWindow) || inside(CaptureWindow))
        return false;
    // Every row's hit test fails outside the client's clip, which is the client's place.
    const zo::Mouse* mouse = zo::GetMouse();
    // Without a mouse the pointer counts as being outside.
    return !mouse || !client->GetScreenRect().Contains({mouse->x, mouse->y});
}

GfxList::ClientPlace GfxList::GetClientPlace()
{
    // The serial catches changes that leave the geometry equal, such as a row exchanged for
    // another of the same size.
    ClientPlace place{screenPos, client ? client->screenPos : V2{}, client ? client->size.GetValue() : V2{}, {},
                      layoutSerial_};
    place.scroll = {hSlider ? hSlider->value.x : 0, vSlider ? vSlider->value.y : 0};
    return place;
}

void GfxList::RewriteRowEvent(EventList& list, int32_t code)
{
    // Handles the first event with this code and stops. If its sender is not a row of this list
    // the event stays for whoever it concerns; otherwise the row is selected and the event returns
    // at the end of the queue with the list as sender and the row's index as id.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->code != code)
            continue;
        if (Node* row = RowOf(it->sender)) {
            SetSelectedItem(row->index);
            list.erase(it);
            Append(list, {row->index, 0, code, this});
        }
        return;
    }
}

void GfxList::UpdateSelf(EventList& list)
{
    GfxImage::UpdateSelf(list);
    // The client's rows need placing again only when the update moved or changed them.
    const bool settled = std::exchange(clientSettled_, false) && GetClientPlace() == settledPlace_;
    // The bars are refreshed each time, while the client and all its rows are left out when
    // nothing has moved since their own update.
    for (Window* part : {static_cast<Window*>(vSlider.GetPtr()), static_cast<Window*>(hSlider.GetPtr()),
                         static_cast<Window*>(client.GetPtr())})
        if (part && !(settled && part == client.GetPtr()))
            part->UpdateScreenPositions();
    if (headersEnabled && headers)
        headers->UpdateScreenPositions();
    // The activation before the click: Enter on a row raises 15 then 16, owners see 16 first.
    RewriteRowEvent(list, kEventRowDoubleClicked);
    RewriteRowEvent(list, kEventRowClicked);
    // Taken out of the queue in either mode, so owners do not see this list's hover events; menu
    // mode is what makes the hover select.
    if (auto it = FindEventByCode(list, kEventRowUnderMouse); it != list.end()) {
        if (Node* row = RowOf(it->sender)) {
            if (menuMode)
                SetSelectedItem(row->index);
            list.erase(it);
        }
    }
    if (Window* up = GetParent()) {
        // Moving the focus can run code that lets go of the parent, which is still needed for the
        // second test.
        Keep keep(up);
        if (auto it = FindEventByCode(list, kEventTab); it != list.end()) {
            list.erase(it);
            up->FocusNext(true);
        }
        if (auto it = FindEventByCode(list, kEventShiftTab); it != list.end()) {
            list.erase(it);
            up->FocusPrev(true);
        }
    }
    // Raised last and once per update, however many steps the selection took in between. If the
    // chosen row has gone in the meantime, the id is -1.
    if (selectionChanged_) {
        selectionChanged_ = false;
        Append(list, {GetItem(selectedItem) ? selectedItem : -1, 0, kEventSelectionChanged, this});
    }
}

void GfxList::RenderChildren(int32_t pass)
{
    Window::RenderChildren(pass);
    // The row is marked here and not when it is selected, so a change of selectedColor shows at
    // the next drawing.
    if (Node* row = GetItem(selectedItem)) {
        row->color.SetOffset(selectedColor);
        row->highlighted = true;
    }
    // The order decides what lies on top: the bars cover the rows and the headers come last.
    if (client)
        client->Render(pass);
    if (hSlider)
        hSlider->Render(pass);
    if (vSlider)
        vSlider->Render(pass);
    if (headersEnabled && headers)
        headers->Render(pass);
}

// --- input ----------------------------------------------------------------------------------------

void GfxList::HandleKeys(EventList& list)
{
    if (zo::Keyboard* keyboard = zo::GetKeyboard()) {
        const int32_t n = GetItemCount();
        auto key = [keyboard](int32_t code) -> zo::Key& { return keyboard->GetKey(code); };
        if (key(pf::kKeyUp).WasPressedOrRepeated(true) && selectedItem - 1 >= 0 && selectedItem - 1 < n)
            SetSelectedItem(selectedItem - 1);
        // With nothing selected the index is -1, so Down picks row 0, while Up would need -2 and
        // does nothing.
        if (key(pf::kKeyDown).WasPressedOrRepeated(true) && selectedItem + 1 >= 0 && selectedItem + 1 < n)
            SetSelectedItem(selectedItem + 1);
        // Without a selection there is no row to page from.
        const bool pageUp = key(pf::kKeyPageUp).WasPressedOrRepeated(true);
        const bool pageDown = key(pf::kKeyPageDown).WasPressedOrRepeated(true);
        if (Node* row = GetItem(selectedItem)) {
            // Looks for the row one list height away on the screen. Near either end that point
            // lies past the rows, and SelectItemAtY settles on the first or last one.
            const float y = row->screenPos.y, h = size.GetValue().y;
            if (pageUp)
                SelectItemAtY(y - h);
            else if (pageDown)
                SelectItemAtY(y + h);
        }
        if (key(pf::kKeyHome).WasPressed(true) && n > 0)
            SetSelectedItem(0);
        if (key(pf::kKeyEnd).WasPressed(true) && n - 1 >= 0)
            SetSelectedItem(n - 1);
    }
    Window::HandleKeys(list);
}

void GfxList::HandleMouse(EventList& list)
{
    if (zo::Mouse* mouse = zo::GetMouse(); mouse && std::fabs(mouse->wheel) >= x::kNearZero) {
        // A wheel value of 1 with rows of 20 scrolls by 20 * 1 * 3 = 60.
        if (vSlider)
            vSlider->SetValue({vSlider->value.x, vSlider->value.y + itemHeight * mouse->wheel * kRowsPerNotch});
        // Cleared ahead of the base call, so the same turn of the wheel does not scroll something
        // else in this frame.
        mouse->wheel = 0;
    }
    Window::HandleMouse(list);
}

bool GfxList::OnPress(EventList& list, bool byMouse)
{
    // A mouse press that reaches the list gives the focus to the selected row, if there is one,
    // and leaves the selection alone.
    if (byMouse)
        return SetFocus();
    return Window::OnPress(list, byMouse);
}

// --- popup placement ------------------------------------------------------------------------------

void GfxList::FitToItems(const Rect& rect, bool keepPlace, bool useCurrentSize)
{
    V2 s = size.GetValue();
    if (!useCurrentSize) {
        float widest = 0;
        const int32_t n = GetItemCount();
        // Rows without a font add no width, so a list of such rows is as narrow as its borders and
        // the fixed allowance.
        for (int32_t i = 0; i < n; ++i)
            if (Node* row = GetItem(i); row && row->text.font)
                widest = std::max(widest, row->text.font->GetTextWidth(row->text.str.c_str(), row->text.scale.GetValue()));
        s.x = border.x + border.z + widest + itemHeight + 5;
        // Five rows of 20 with a spacing of 2 and borders of 1 come to 5 * 22 - 2 + 2 + 1 = 111.
        s.y = float(n) * (itemHeight + itemSpacing) - itemSpacing + border.y + border.w + 1;
    }
    if (!keepPlace)
        PlaceBeside(rect, s);
    else
        SetSize(s);
    // Comes after the resize because the rows take their width from the client, which the new size
    // has just changed.
    UpdateList();
}

void GfxList::PlaceBeside(const Rect& rect, V2 s)
{
    // The room in the four places beside the rectangle: right going down, right going up, left
    // going down, left going up. The first that holds the whole list wins. If the screen were 800
    // by 600, a list of 150 by 200 beside a rectangle from (700, 500) to (780, 520) would fail the
    // first three and go to the fourth, at (550, 320).
    const V2 room[4] = {
        {zo::kVirtualScreenWidth - rect.right, zo::kVirtualScreenHeight - rect.top},
        {zo::kVirtualScreenWidth - rect.right, rect.bottom},
        {rect.left, zo::kVirtualScreenHeight - rect.top},
        {rect.left, rect.bottom},
    };
    for (int32_t p = 0; p < 4; ++p) {
        if (s.x <= room[p].x && s.y <= room[p].y) {
            MoveToPlacement(rect, s, p);
            return;
        }
    }
    // No place is large enough, so each direction goes to the roomier side and the size is cut to
    // fit. The sum has to follow the order of the room table: 2 for left, 1 for up.
    const bool up = zo::kVirtualScreenHeight - rect.top < rect.bottom;
    const bool left = zo::kVirtualScreenWidth - rect.right < rect.left;
    const int32_t p = (left ? 2 : 0) + (up ? 1 : 0);
    s.x = std::min(s.x, room[p].x);
    s.y = std::min(s.y, room[p].y);
    MoveToPlacement(rect, s, p);
}

void GfxList::MoveToPlacement(const Rect& rect, const V2& s, int32_t placement)
{
    V2 at{rect.right, rect.top};
    switch (placement) {
    case 1:
        // Going up means that the list's lower edge lines up with the rectangle's lower edge;
        // going down lines up the top edges.
        at = {rect.right, rect.bottom - s.y};
        break;
    case 2:
        at = {rect.left - s.x, rect.top};
        break;
    case 3:
        at = {rect.left - s.x, rect.bottom - s.y};
        break;
    default:
        break;
    }
    // The rectangle is measured on the screen, so the position is set as not relative to the
    // parent.
    SetPos(at, false);
    SetSize(s);
}

} // namespace ui

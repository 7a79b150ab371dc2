/*
 * Runs a message box with a label, three standard buttons and optional further children. ShowModal
 * places and shows it; a click then passes through Answer, which asks an accept method, fires the
 * callback, adds an event to the list and closes. The label and buttons sit in handles of their
 * own, so updating, positioning and drawing visit them through Part besides the base's work.
 * SetText sizes the box to the message, breaks long text into lines and may add height, which
 * grown_ remembers so that it can be taken back.
 */
#include "ui/uiGfxDialog.h"

#include "engine/devices/zoVirtualScreen.h"
#include "ui/uiKeep.h"
#include "ui/uiTextLines.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr float kButtonGap = 20;       // between two buttons of the row
constexpr float kTextMargin = 40;      // around the message
constexpr float kNarrowest = 220;      // a dialog sized to its text
constexpr float kWidest = 620;
// Sums of glyph widths in another order differ in their last bits: a text measured to fit
// is never broken for that.
constexpr float kFitSlack = 0.5f;

template <class T>
void MakePart(x::H<T>& part, Window* dialog)
{
    part = new T;
    part->parentRelative = true;
    part->SetParent(dialog);
}

} // namespace

void GfxDialog::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"GfxDialog", &x::NewObject<GfxDialog>);
    cls.AddPublicProperty(u"autoFocusChildID", &GfxDialog::autoFocusChildID,
                          u"ID ребенка (в т.ч.OK,CANCEL,IGNORE) в фокусе при открытии диалога (-1 - нет автофокуса)");
    cls.AddChildHandle(u"label", &GfxDialog::label, u"текст диалога");
    cls.AddChildHandle(u"buttonOk", &GfxDialog::buttonOk, u"кнопка подтверждения выбора");
    cls.AddChildHandle(u"buttonCancel", &GfxDialog::buttonCancel, u"кнопка отмены выбора");
    cls.AddChildHandle(u"buttonIgnore", &GfxDialog::buttonIgnore, u"третья кнопка");
}

GfxDialog::GfxDialog()
{
    MakePart(label, this);
    MakePart(buttonOk, this);
    MakePart(buttonCancel, this);
    MakePart(buttonIgnore, this);
}

// The callbacks are not copied, so a copy answers to nobody until its own are set. grown_ goes
// along with the copied size, which already contains that height.
GfxDialog::GfxDialog(const GfxDialog& other)
    : x::ImplementType<GfxDialog, GfxImage>(other), autoFocusChildID(other.autoFocusChildID), label(other.label),
      buttonOk(other.buttonOk), buttonCancel(other.buttonCancel), buttonIgnore(other.buttonIgnore),
      sourceWindow(other.sourceWindow.Get()), grown_(other.grown_)
{
}

GfxDialog::~GfxDialog()
{
    // The parts go first: derived dialogs rely on them being released here.
    label = nullptr;
    buttonOk = nullptr;
    buttonCancel = nullptr;
    buttonIgnore = nullptr;
    sourceWindow = nullptr;
}

Window* GfxDialog::Part(int32_t i) const
{
    switch (i) {
    case 0: return buttonOk.GetPtr();
    case 1: return buttonCancel.GetPtr();
    case 2: return buttonIgnore.GetPtr();
    case 3: return label.GetPtr();
    default: return nullptr;
    }
}

void GfxDialog::OnLoaded()
{
    GfxImage::OnLoaded();
    // Loading may have put other objects into the handles, so the parts are given their parent
    // again.
    for (int32_t i = 0; i < 4; ++i)
        if (Window* part = Part(i))
            part->SetParent(this);
}

void GfxDialog::SetSize(const V2& value)
{
    GfxImage::SetSize(value);
    LayoutButtons();
}

bool GfxDialog::SetFocus()
{
    // A negative id asks for no focus change and still reports success, as does an id that is not
    // found.
    if (autoFocusChildID < 0)
        return true;
    Window* found = nullptr;
    for (int32_t i = 0; i < 3 && !found; ++i)
        if (Window* part = Part(i); part && part->id == autoFocusChildID)
            found = part;
    // Among the children only: the dialog's own id would send the focus round for ever.
    for (size_t i = 0; i < childs.size() && !found; ++i)
        if (Window* child = childs[i].GetPtr())
            found = child->FindChild(autoFocusChildID);
    if (!found)
        return true;
    return found->SetFocus();
}

void GfxDialog::UpdateScreenPositions()
{
    GfxImage::UpdateScreenPositions();
    for (int32_t i = 0; i < 4; ++i)
        if (x::H<Window> part = Part(i))
            part->UpdateScreenPositions();
}

void GfxDialog::UpdateChildren(EventList& list)
{
    for (int32_t i = 0; i < 4; ++i)
        if (x::H<Window> part = Part(i))
            part->Update(list);
    GfxImage::UpdateChildren(list);
}

void GfxDialog::UpdateSelf(EventList& list)
{
    Keep self(this);
    GfxImage::UpdateSelf(list);
    Answer(list, buttonOk.GetPtr(), &GfxDialog::AcceptOk, onOk, kEventDialogOk);
    Answer(list, buttonCancel.GetPtr(), &GfxDialog::AcceptCancel, onCancel, kEventDialogCancel);
    Answer(list, buttonIgnore.GetPtr(), &GfxDialog::AcceptIgnore, onIgnore, kEventDialogIgnore);
}

void GfxDialog::Answer(EventList& list, GfxButton* button, bool (GfxDialog::*accept)(),
                       x::Event<GfxDialog*>& callback, int32_t code)
{
    if (!button || !FindEvent(list, button, kEventClick, true))
        return;
    // A refusal ends the answer here: no callback, no event, and the dialog stays open.
    if (!(this->*accept)())
        return;
    // Before Close, which empties the callbacks.
    callback.Fire(this);
    Append(list, {0, 0, code, this});
    Close();
}

void GfxDialog::RenderChildren(int32_t pass)
{
    for (Window* part : {Part(3), Part(0), Part(1), Part(2)})
        if (x::H<Window> p = part)
            p->Render(pass);
    GfxImage::RenderChildren(pass);
}

bool GfxDialog::OnCancel()
{
    Keep self(this);
    // Like a click on the cancel button but without an event, there being no list to add to. The
    // result is true even on refusal.
    if (AcceptCancel()) {
        onCancel.Fire(this);
        Close();
    }
    return true;
}

void GfxDialog::HandleKeys(EventList& list)
{
    if (FindEvent(list, nullptr, kEventTab, true))
        TabRing(true);
    else if (FindEvent(list, nullptr, kEventShiftTab, true))
        TabRing(false);
    GfxImage::HandleKeys(list);
}

bool GfxDialog::FocusAlong(std::initializer_list<Window*> ring, bool forward)
{
    for (Window* w : ring) {
        if (!w) {
            if (forward ? FocusFirstChild() : FocusLastChild())
                return true;
        } else if (x::H<Window> keep = w; keep->SetFocus()) {
            return true;
        }
    }
    return false;
}

void GfxDialog::TabRing(bool forward)
{
    Window* ok = buttonOk.GetPtr();
    Window* cancel = buttonCancel.GetPtr();
    Window* ignore = buttonIgnore.GetPtr();
    Window* at = FocusWindow;
    // A null in a ring is the first (forward) or last (backward) child that accepts.
    if (forward) {
        if (FocusNext(false))
            return;
        // A ring starts behind the focused button and ends with it, so from buttonOk it tries
        // cancel, ignore, the children and then ok again. The test of at keeps a missing focus
        // from matching a missing button.
        if (at && at == ok)
            FocusAlong({cancel, ignore, nullptr, ok}, true);
        else if (at && at == cancel)
            FocusAlong({ignore, nullptr, ok, cancel}, true);
        else if (at && at == ignore)
            FocusAlong({nullptr, ok, cancel, ignore}, true);
        else
            FocusAlong({ok, cancel, ignore, nullptr}, true);
        return;
    }
    if (FocusPrev(false))
        return;
    if (at && at == ok)
        FocusAlong({nullptr, ignore, cancel, ok}, false);
    else if (at && at == cancel)
        FocusAlong({ok, nullptr, ignore, cancel}, false);
    else if (at && at == ignore)
        FocusAlong({cancel, ok, nullptr, ignore}, false);
    else
        FocusAlong({ignore, cancel, ok, nullptr}, false);
}

void GfxDialog::ShowModal(Window* owner, bool centre)
{
    Keep self(this);
    if (centre) {
        // An owner 400 wide and a box 220 wide give an x of 90; without an owner the whole virtual
        // screen counts.
        const V2 target = owner ? owner->size.GetValue() : V2{zo::kVirtualScreenWidth, zo::kVirtualScreenHeight};
        const V2 own = size.GetValue();
        SetPos({(target.x - own.x) * 0.5f, (target.y - own.y) * 0.5f}, true);
    }
    // A null owner is what Close passes to end the modal state, so it is not passed on here.
    if (owner)
        Window::ShowModal(owner);
    SetVisible(true);
    // Asked once the box is modal and visible, since Close does nothing for a box that is not the
    // active modal.
    if (!AcceptShow())
        Close();
    UpdateScreenPositions();
}

void GfxDialog::Close()
{
    // Also ends a repeated call, such as Answer's when the callback has already closed the box.
    if (!IsActiveModal())
        return;
    Keep self(this);
    onClose.Fire(this);
    // Callbacks are good for one showing.
    onClose = {};
    onOk = {};
    onCancel = {};
    onIgnore = {};
    SetVisible(false);
    Window::ShowModal(nullptr);
}

void GfxDialog::SetSourceWindow(Window* window)
{
    if (sourceWindow.Get() != window)
        sourceWindow = window;
}

// Bits 1, 2 and 4 stand for ok, cancel and ignore, so 3 shows the first two. The row is not laid
// out again here: call this before SetText with resize, which measures the visible buttons.
void GfxDialog::ShowButtons(uint32_t mask)
{
    if (buttonOk)
        buttonOk->SetVisible(mask & 1);
    if (buttonCancel)
        buttonCancel->SetVisible(mask & 2);
    if (buttonIgnore)
        buttonIgnore->SetVisible(mask & 4);
}

void GfxDialog::SetText(const std::u16string& text, bool resize)
{
    if (resize) {
        // Takes back the height added for an earlier message, so the measuring starts from the
        // layout's own size.
        Regrow(0);
        auto shown = [](const x::H<GfxButton>& b) { return b && b->IsVisible(); };
        auto width = [](const x::H<GfxButton>& b) { return b->size.GetValue().x; };
        // Two visible buttons of 80 need 80 + 40 + 80 + 20 = 220; a text of 300 needs 340, and the
        // larger one becomes the width.
        float buttons = 0;
        if (shown(buttonOk))
            buttons = width(buttonOk) + kTextMargin;
        if (shown(buttonCancel))
            buttons += width(buttonCancel) + kButtonGap;
        if (shown(buttonIgnore))
            buttons += width(buttonIgnore) + kButtonGap;
        float words = kNarrowest;
        if (label && label->text.font)
            words = std::clamp(label->text.font->GetTextWidth(text.c_str(), label->text.scale.GetValue()) + kTextMargin,
                               kNarrowest, kWidest);
        SetSize({std::max(buttons, words), size.GetValue().y});
    }
    if (!label)
        return;
    const zo::Font* font = label->text.font.GetPtr();
    const float scale = label->text.scale.GetValue();
    const float step = font ? font->GetLineSpacing() * scale : 0;
    // Without a positive line step the divisions below have no meaning, so the text is set
    // unbroken.
    if (!font || !(step > 0)) {
        label->SetText(text);
        return;
    }
    // A text wider than the box breaks into lines inside it: as many as the label holds
    // below its first, and a plain message box grows downwards for more, up to the
    // screen's height. Whatever does not fit ends in an ellipsis.
    const V2 labelSize = label->size.GetValue();
    const float lineHeight = font->GetHeight() * scale;
    // Half the free height counts: a label 60 high with line height and step of 20 gives (60 - 20)
    // * 0.5 / 20 = 1, so two lines fit. The max keeps a label lower than one line from giving a
    // negative count.
    const size_t fit = 1 + size_t(std::max(0.0f, std::floor((labelSize.y - lineHeight) * 0.5f / step)));
    // Regrow moves the three buttons but no children, so a box with children keeps its height.
    const bool grows = resize && childs.empty();
    const size_t most =
        fit + (grows ? size_t(std::max(0.0f, std::floor((zo::kVirtualScreenHeight - size.GetValue().y) / step))) : 0);
    // The margin added to the width comes off again: a text of 300 made the box and label 340
    // wide, and 300.5 lets it stay on one line.
    const float limit = (resize ? std::max(labelSize.x - kTextMargin, 0.0f) : labelSize.x) + kFitSlack;
    const std::u16string shown = BreakIntoLines(*font, scale, text, limit, most);
    label->SetText(shown);
    if (grows) {
        const size_t lines = 1 + size_t(std::count(shown.begin(), shown.end(), u'\n'));
        if (lines > fit)
            Regrow(float(lines - fit) * step);
    }
}

// The box made taller by `extra` than its layout: the buttons go down with its bottom.
void GfxDialog::Regrow(float extra)
{
    // Relative to what was added before: going from 60 to 20 the change is -40, and Regrow(0)
    // restores the old height.
    const float change = extra - grown_;
    if (change == 0)
        return;
    grown_ = extra;
    for (x::H<GfxButton>* button : {&buttonOk, &buttonCancel, &buttonIgnore})
        if (*button) {
            // LayoutButtons changes x alone, so the vertical move is made here.
            const V2 at = (*button)->pos.GetValue();
            (*button)->SetPos({at.x, at.y + change}, true);
        }
    SetSize({size.GetValue().x, size.GetValue().y + change});
}

void GfxDialog::LayoutButtons()
{
    const float w = size.GetValue().x;
    if (label) {
        label->SetPos({0, 0}, true);
        label->SetSize({w, label->size.GetValue().y});
    }
    auto shown = [](const x::H<GfxButton>& b) { return b && b->IsVisible(); };
    auto width = [](const x::H<GfxButton>& b) { return b ? b->size.GetValue().x : 0.0f; };
    auto place = [](const x::H<GfxButton>& b, float at) {
        if (b)
            b->SetPos({at, b->pos.GetValue().y}, true);
    };
    const float ok = width(buttonOk), cancel = width(buttonCancel), ignore = width(buttonIgnore);
    // The last visible button decides the row, and those before it keep their room even when
    // hidden. With a width of 340 and buttons of 80 the row takes 280, and the buttons start at
    // 30, 130 and 230.
    if (shown(buttonIgnore)) {
        const float x = (w - (ok + cancel + ignore + 2 * kButtonGap)) * 0.5f;
        place(buttonOk, x);
        place(buttonCancel, x + ok + kButtonGap);
        place(buttonIgnore, x + ok + kButtonGap + cancel + kButtonGap);
    } else if (shown(buttonCancel)) {
        const float x = (w - (ok + cancel + kButtonGap)) * 0.5f;
        place(buttonOk, x);
        place(buttonCancel, x + ok + kButtonGap);
    } else if (shown(buttonOk)) {
        place(buttonOk, (w - ok) * 0.5f);
    }
}

} // namespace ui

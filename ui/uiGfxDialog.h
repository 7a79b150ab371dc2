#pragma once
#include "base/xEvent.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxImage.h"
#include "ui/uiGfxLabel.h"

#include <cstdint>
#include <string>

namespace ui {

// A modal dialog: a message label and up to three buttons (OK, Cancel, Ignore) that it
// lays out, updates and draws itself, as parts outside its child list. Shown modal over
// an owner, it turns the buttons' clicks into events 27, 28 and 29 and into callbacks
// that are good for one showing, then closes. Subclasses decide through the Accept hooks.
class GfxDialog : public x::ImplementType<GfxDialog, GfxImage> {
public:
    static void DescribeClass(x::StdClass& cls);

    GfxDialog();
    // Shares the label and the buttons; the callbacks start without connections.
    GfxDialog(const GfxDialog& other);
    ~GfxDialog() override;

    // Whether the dialog lets the answer or the showing through.
    virtual bool AcceptOk() { return true; }
    virtual bool AcceptCancel() { return true; }
    virtual bool AcceptIgnore() { return true; }
    virtual bool AcceptShow() { return true; }

    Window* Clone() const override { return MakeClone(*this); }
    void OnLoaded() override;
    void SetSize(const V2& value) override;
    bool SetFocus() override;
    void UpdateScreenPositions() override;
    void UpdateChildren(EventList& list) override;
    void UpdateSelf(EventList& list) override;
    void RenderChildren(int32_t pass) override;
    bool OnCancel() override;
    void HandleKeys(EventList& list) override;
    bool OnPress(EventList&, bool) override { return true; }
    bool OnContextPress(EventList&, bool) override { return true; }

    using Window::ShowModal;
    // Centred on the owner (the screen without one), modal to it when given.
    void ShowModal(Window* owner, bool centre);
    // Only the active modal window closes: onClose fires, every callback is dropped,
    // the dialog hides and its modal state ends at the owner's next update.
    void Close();
    void SetSourceWindow(Window* window);
    // Bits 0, 1 and 2 show OK, Cancel and Ignore.
    void ShowButtons(uint32_t mask);
    // With resize the dialog is made as wide as the buttons or the text needs. A text
    // wider than the box is broken into lines that stay inside it.
    void SetText(const std::u16string& text, bool resize);
    void LayoutButtons();

    x::Event<GfxDialog*> onClose;
    x::Event<GfxDialog*> onOk;
    x::Event<GfxDialog*> onCancel;
    x::Event<GfxDialog*> onIgnore;
    int32_t autoFocusChildID = -1;
    x::H<GfxLabel> label;
    x::H<GfxButton> buttonOk;
    x::H<GfxButton> buttonCancel;
    x::H<GfxButton> buttonIgnore;
    x::WH<Window> sourceWindow;

private:
    // The parts in the order they update.
    Window* Part(int32_t i) const;
    void Answer(EventList& list, GfxButton* button, bool (GfxDialog::*accept)(), x::Event<GfxDialog*>& callback,
                int32_t code);
    // Tries each in turn; a null entry stands for the first (or last) child that accepts.
    bool FocusAlong(std::initializer_list<Window*> ring, bool forward);
    void TabRing(bool forward);
    void Regrow(float extra);

    float grown_ = 0;   // the height the text added to the layout's
};

} // namespace ui

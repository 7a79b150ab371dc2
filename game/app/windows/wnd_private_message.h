#pragma once
#include "ui/uiGfxDialog.h"

#include <string>

namespace ui {
class GfxEdit;
}

namespace g {

// The private message to one player: OK sends what the edit 201 holds and keeps the
// dialog open for the next line; Enter in the edit sends and closes.
class WndPrivateMessage : public x::ImplementType<WndPrivateMessage, ui::GfxDialog> {
public:
    static constexpr int32_t kEditId = 201;
    // Between the edit and the dialog's right edge, as between the caption and its left.
    static constexpr float kEditMargin = 20;
    static constexpr float kEditNarrowest = 40;

    static void DescribeClass(x::StdClass& cls);

    WndPrivateMessage() = default;
    WndPrivateMessage(const WndPrivateMessage& other);

    Window* Clone() const override { return MakeClone(*this); }
    // OK sends and keeps the dialog open for the next line; only Cancel closes it.
    bool AcceptOk() override;
    bool AcceptShow() override;
    void UpdateSelf(ui::EventList& list) override;

    void SetAddressee(const std::u16string& name) { addressee_ = name; }
    const std::u16string& GetAddressee() const { return addressee_; }
    void Send();
    void SendAndClose();

    ui::GfxEdit* GetEdit();

private:
    void FitEdit();

    std::u16string addressee_;
};

} // namespace g

#pragma once
#include "ui/uiGfxDialog.h"

#include <string>

namespace g {

class BuddyList;

// The buddy-list dialog: the list (child 0) and the buttons Add (1), Remove (2) and
// Private message (3); Add opens the add-buddy dialog, which asks for a name.
class WndBuddyList : public x::ImplementType<WndBuddyList, ui::GfxDialog> {
public:
    static constexpr char16_t kAddLayout[] = u"ui\\AddBuddyDlg.xml";

    static void DescribeClass(x::StdClass& cls);

    WndBuddyList();
    WndBuddyList(const WndBuddyList& other);

    Window* Clone() const override { return MakeClone(*this); }
    bool AcceptShow() override;
    void UpdateSelf(ui::EventList& list) override;

    BuddyList* GetList() const;
    ui::GfxDialog* GetAddDialog() const { return addDialog_.GetPtr(); }
    // The selected buddy's name, empty without a selection.
    std::u16string GetSelectedName() const;

    void ShowAddDialog();
    void Remove();
    void PrivateMessage();
    void Add();

private:
    ui::GfxButton* Button(int32_t index) const { return x::DynamicCast<ui::GfxButton>(GetChild(index)); }
    void OnAddClick(ui::Button*) { ShowAddDialog(); }
    void OnRemoveClick(ui::Button*) { Remove(); }
    void OnMessageClick(ui::Button*) { PrivateMessage(); }
    void OnAddOk(ui::GfxDialog*) { Add(); }

    x::H<ui::GfxDialog> addDialog_;
};

} // namespace g

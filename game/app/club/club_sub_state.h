#pragma once
#include "base/xLog.h"
#include "base/xObjectXml.h"
#include "base/xSmartPtr.h"
#include "ui/uiGfxMenuPanel.h"

#include <cstdint>
#include <string>

namespace g {

class ClubState;

// A panel of the club that stands in its menu while the camera is at the panel's place:
// it takes the keyboard focus on arrival and gives it back to the menu on departure,
// asks the server for its data on arrival and on Refresh, and fills itself once they came.
class ClubSubState : public x::ImplementType<ClubSubState, ui::GfxMenuPanel> {
public:
    static void DescribeClass(x::StdClass& cls);

    ClubSubState() = default;
    ClubSubState(const ClubSubState& other) = default;

    Window* Clone() const override { return MakeClone(*this); }

    virtual void Dump(x::file::Log& log);
    virtual void OnEnter();
    virtual void OnLeave();
    virtual void RequestData() {}
    virtual void ShowData() {}
    virtual bool CanShowHint() { return true; }

    static constexpr int32_t kTitleId = 400;
    static constexpr int32_t kRefreshId = 5;

    ClubState* GetParentState() const { return parent_; }
    void SetParentState(ClubState* parent) { parent_ = parent; }

    std::u16string subStateName;
    int32_t subStateNumber = 0;
    float updateTimeout = -1;

protected:
    // The layout's panel when it is a T, with its title (label 400) and the caption of its
    // Refresh (button 5) from the text table; null, logged, for a layout of another class.
    template <class T>
    static x::H<T> LoadPanel(const char16_t* layout, const char16_t* titleKey, const char16_t* refreshKey)
    {
        x::H<T> panel = x::LoadObject<T>(layout);
        if (!panel)
            RefusePanel(layout);
        else
            panel->SetTitles(titleKey, refreshKey);
        return panel;
    }
    static void RefusePanel(const char16_t* layout);
    void SetTitles(const char16_t* titleKey, const char16_t* refreshKey);

    // The club that owns the panel; it outlives every panel it builds.
    ClubState* parent_ = nullptr;
    x::WH<ui::Window> window_;
};

} // namespace g

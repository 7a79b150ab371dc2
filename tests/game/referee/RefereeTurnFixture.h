#pragma once
// The HUD windows the local player's turn reaches (the 3D view with the sight's crosshair
// and marker, the power and pitch sliders, the colour icons in a row) and the scripted
// clicks and cursor of the mouse, on the referee's loaded table.
#include "game/hud/hud_view.h"
#include "tests/game/referee/RefereeFixture.h"

#include <gtest/gtest.h>

namespace refereetest {

class TurnFixture : public RefereeTest {
protected:
    // The view at (400, 20), 200 × 150; the icons of yellow to black at x 100, 130, ...
    // 250, y 300, each 20 × 20.
    void PlaceHudWindows()
    {
        view = new g::GViewHUD;
        view->id = g::SnookerCue::kSightView;
        view->pos.SetOffset({400, 20});
        view->size.SetOffset({200, 150});
        hud->AddChild(view.GetPtr());
        for (int32_t id : {int32_t(g::SnookerCue::kCrosshair), int32_t(g::SnookerCue::kSightMarker)}) {
            x::H<ui::Window> w(new ui::Window);
            w->id = id;
            w->size.SetOffset({20, 20});
            hud->AddChild(w.GetPtr());
        }
        // The power follows the cursor's distance behind the ball while aiming.
        for (int32_t id : {int32_t(g::SnookerCue::kPowerSlider), int32_t(g::SnookerCue::kPitchSlider)}) {
            x::H<ui::GfxProgress> slider(new ui::GfxProgress);
            slider->id = id;
            hud->AddChild(slider.GetPtr());
        }
        for (int32_t id = 42; id <= 47; ++id) {
            ui::Window* icon = hud->FindChild(id);
            ASSERT_NE(icon, nullptr);
            icon->pos.SetOffset({100.0f + 30.0f * float(id - 42), 300.0f});
            icon->size.SetOffset({20, 20});
        }
        hud->UpdateScreenPositions();
    }
    // One frame with a press of the button, and one with its release. A person's left
    // click comes at least a frame after the table came to rest: the update after the
    // balls stopped takes none.
    void Click(int32_t button)
    {
        if (button == kLeft)
            ref->Update();
        Button(button, true);
        Step();
        ref->Update();
        Button(button, false);
        Step();
    }
    void Cursor(float x, float y)
    {
        zo::GetMouse()->x = x;
        zo::GetMouse()->y = y;
    }
    // One frame in which the view reports a press (the strike in state 6).
    void PressView()
    {
        view->pressed = true;
        Step();
        ref->Update();
        view->pressed = false;
    }

    static constexpr int32_t kLeft = 0, kRight = 1;
    x::H<g::GViewHUD> view;
};

} // namespace refereetest

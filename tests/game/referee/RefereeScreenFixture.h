#pragma once
// The referee with the whole game screen around it: the HUD of RefereeTest with the
// replay bar, the panels and every command button added, both file dialogs and the popup
// menu from small layouts of the test's own, Init run, and a straight shot of the cue ball
// that every client plays alike.
#include "engine/anim/zoLinearAnim.h"
#include "engine/frame/zoFrameTime.h"
#include "game/hud/hud_progress_ctrl.h"
#include "game/table/snooker_replay.h"
#include "tests/game/referee/RefereeFixture.h"
#include "tests/support/PhysicsTable.h"
#include "ui/uiButton.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiGfxDialog.h"
#include "ui/uiGfxEdit.h"
#include "ui/uiGfxList.h"

#include <string>
#include <vector>

namespace refereetest {

// The replay bar (104) holds the counter 66 and its buttons; the normal HUD windows 100 to
// 102 and the panels' toggle windows 81 to 84 sit beside the command buttons.
inline std::string ScreenHudLayout()
{
    auto buttons = [](std::initializer_list<int> ids) {
        std::string s;
        for (int id : ids)
            s += "<GfxButton id=\"" + std::to_string(id) + "\"/>";
        return s;
    };
    auto windows = [](std::initializer_list<int> ids) {
        std::string s;
        for (int id : ids)
            s += "<Window id=\"" + std::to_string(id) + "\"/>";
        return s;
    };
    std::string base = HudLayout();
    const std::string close = "</childs></Window>";
    base.resize(base.size() - close.size());
    return base + windows({100, 101, 102, 81, 82, 83, 84}) +
           "<Window id=\"104\"><visible><AnimControl_int offset=\"0\"/></visible><childs><GfxLabel id=\"66\"/>" + buttons({55, 56, 57, 58, 59, 63, 64}) +
           "</childs></Window>" + buttons({13, 28, 33, 34, 35, 36, 37, 38, 39, 40, 304, 331, 332, 303, 75, 76, 60, 61, 62}) +
           close;
}

inline std::string FileOpenLayout() { return "<GfxDialog><childs><GfxList id=\"200\"/></childs></GfxDialog>"; }
inline std::string FileSaveLayout()
{
    return "<GfxDialog><childs><GfxList id=\"200\"/><GfxEdit id=\"201\"/></childs></GfxDialog>";
}

inline std::string Narrow16(const std::u16string& s) { return std::string(s.begin(), s.end()); }

class ScreenTest : public RefereeTest {
protected:
    void SetUp() override
    {
        RefereeTest::SetUp();
        folder.MakeFolder("ui");
        folder.Write("scene/hud.xml", ScreenHudLayout());
        folder.Write("scene/FileOpenDlg.xml", FileOpenLayout());
        folder.Write("scene/FileSaveDlg.xml", FileSaveLayout());
        folder.Write("ui/popupmenu.xml", "<GfxContextMenu/>");
        // The practice games' layouts, which SetupGame reads with the table.
        folder.Write("SnookerTable/Balls_LineUp.SFF", test::WriteLineUpScene({}, {}));
        ref.reset();
        hud = x::LoadObject<ui::Window>(u"scene\\hud.xml");
        ASSERT_TRUE(hud);
        g::SetHudWindow(hud.GetPtr());
        NewReferee();
    }
    void TearDown() override
    {
        ref.reset();
        g::SetPopupMenu(nullptr);
        RefereeTest::TearDown();
    }
    // A referee as a new game screen makes it, Init run.
    void NewReferee()
    {
        ref.reset();
        ref = std::make_unique<g::SnookerGameReferee>();
        g::GameReferee = ref.get();
        ref->Init();
    }

    ui::Window* HudChild(int32_t id) const { return hud->FindChild(id); }
    // Shown and taking input: visible and enabled.
    bool Live(int32_t id) const
    {
        ui::Window* w = HudChild(id);
        return w && w->IsVisible() && w->enabled;
    }
    void Click(int32_t id)
    {
        auto* button = x::DynamicCast<ui::Button>(HudChild(id));
        ASSERT_NE(button, nullptr) << id;
        button->onClick.Fire(button);
    }
    std::u16string ButtonText(int32_t id) const
    {
        auto* button = x::DynamicCast<ui::GfxButton>(HudChild(id));
        return button ? button->text.str : u"<none>";
    }
    std::u16string BarText() const { return Text(66, 104); }
    g::GProgressCtrl* SeekBar() const { return x::DynamicCast<g::GProgressCtrl>(HudChild(54)); }

    // The cue ball struck straight up the table with the power given in 16.16.
    g::SnookerShotData StraightShot(int32_t power, int32_t seed = 4242) const
    {
        const V3 ball = BallPosition(0);
        g::SnookerShotData shot;
        shot.ballIndex = 0;
        const V3 contact = ball - V3{0, 0, test::kBallRadius};
        shot.contact[0] = int32_t(contact.x * 65536), shot.contact[1] = int32_t(contact.y * 65536);
        shot.contact[2] = int32_t(contact.z * 65536);
        shot.direction[2] = 65536;
        shot.power = power;
        shot.seed = seed;
        return shot;
    }
    // The shot played as the server forwards it, recorded on the way; then the balls rest.
    void PlayForwardedShot(const g::SnookerShotData& shot)
    {
        ref->SetShotData(shot);
        ref->SetPlayShotMode();
        PlayOut();
    }
    // Frames of the screen in state 10 until the playback's cue has gone and the balls
    // rest, at most a minute of play.
    void PlayBackOut()
    {
        for (int i = 0; i < 3600; ++i) {
            zo::FrameTime = 1.0f / 60;
            table->Update();
            ref->Update();
            if (i > 2 && !table->solver->IsAnyBallMoving() && table->cue->GetState() == g::SnookerCue::Hidden)
                return;
        }
        ADD_FAILURE() << "the replayed shot never came to rest";
    }
    // The current replay holding n copies of an entry made from the balls as they stand.
    void FillCurrentReplay(int n)
    {
        const g::SnookerShotData shot = StraightShot(1 << 14);
        for (int i = 0; i < n; ++i)
            ref->RecordShot(shot);
    }

    ui::GfxContextMenu* Menu() const { return g::GetPopupMenu(); }
    ui::GfxContextMenu* Submenu(int32_t id) const
    {
        auto* item = Menu() ? x::DynamicCast<ui::GfxContextMenu::Node>(Menu()->FindItem(id)) : nullptr;
        return item ? item->GetChildMenu() : nullptr;
    }
    ui::GfxList::Node* Item(int32_t submenu, int32_t id) const
    {
        ui::GfxContextMenu* menu = Submenu(submenu);
        return menu ? x::DynamicCast<ui::GfxList::Node>(menu->FindItem(id)) : nullptr;
    }

    ui::GfxList* FileList(ui::GfxDialog* dialog) const
    {
        return dialog ? x::DynamicCast<ui::GfxList>(dialog->FindChild(200)) : nullptr;
    }
    std::vector<std::u16string> Rows(ui::GfxDialog* dialog) const
    {
        std::vector<std::u16string> rows;
        if (ui::GfxList* list = FileList(dialog))
            for (int32_t i = 0; i < list->GetItemCount(); ++i)
                rows.push_back(ui::GfxList::GetRowText(list->GetItem(i)));
        return rows;
    }
    // Picks the row of that text and confirms the dialog.
    void ConfirmRow(ui::GfxDialog* dialog, const std::u16string& row)
    {
        ui::GfxList* list = FileList(dialog);
        ASSERT_NE(list, nullptr);
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
            if (ui::GfxList::GetRowText(list->GetItem(i)) == row)
                list->SetSelectedItem(i);
        dialog->onOk.Fire(dialog);
    }
    void ConfirmTyped(ui::GfxDialog* dialog, const std::u16string& name)
    {
        auto* edit = x::DynamicCast<ui::GfxEdit>(dialog->FindChild(201));
        ASSERT_NE(edit, nullptr);
        edit->SetString(name);
        dialog->onOk.Fire(dialog);
    }
};

} // namespace refereetest

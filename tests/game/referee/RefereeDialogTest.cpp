// The file dialogs of the game screen over a temporary installation folder: the listings
// of "replays" and "positions", the names a dialog accepts, saving and loading replays and
// ball positions through the confirm handlers, and a screen whose dialog files are missing.
#include "tests/game/referee/RefereeScreenFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using refereetest::Narrow16;
using refereetest::ScreenTest;
using refereetest::V3;

class DialogTest : public ScreenTest {
protected:
    ui::GfxDialog* OpenDialog() const { return ref->GetFileOpenDialog(); }
    ui::GfxDialog* SaveDialog() const { return ref->GetFileSaveDialog(); }
    bool ShownOverHud(ui::GfxDialog* dialog) const
    {
        return dialog && dialog->IsVisible() && hud->modalChild.GetPtr() == dialog;
    }
    void CloseDialogs()
    {
        for (ui::GfxDialog* d : {OpenDialog(), SaveDialog()})
            if (d && d->IsActiveModal())
                d->Close();
        hud->EndAllModals();
    }
    std::vector<std::string> FilesIn(const std::string& name) const
    {
        std::vector<std::string> files;
        const std::filesystem::path path = folder.Native(name);
        if (std::filesystem::exists(path))
            for (const auto& entry : std::filesystem::directory_iterator(path))
                files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(DialogTest, TheListsShowTheFolderFilesByNameInSmallBlackText)
{
    folder.MakeFolder("replays");
    folder.MakeFolder("replays/old frames");
    folder.Write("replays/b frame", "x");
    folder.Write("replays/a frame", "x");
    StartPractice();

    Click(60);
    ASSERT_TRUE(ShownOverHud(OpenDialog()));
    EXPECT_EQ(Rows(OpenDialog()), (std::vector<std::u16string>{u"a frame", u"b frame"})) << "no folders";
    ui::GfxList* list = FileList(OpenDialog());
    for (int32_t i = 0; i < list->GetItemCount(); ++i) {
        const ui::GfxText& text = list->GetItem(i)->text;
        EXPECT_FLOAT_EQ(text.scale.GetOffset(), 0.5f);
        EXPECT_EQ(text.normalColor, (x::Color4_<float>{0, 0, 0, 1}));
        EXPECT_EQ(text.color.GetOffset(), (x::Color4_<float>{0, 0, 0, 1}));
    }
    CloseDialogs();

    // "positions" is made when missing; a second showing lists it anew.
    ASSERT_FALSE(folder.Exists("positions"));
    Submenu(9)->onItemChosen.Fire(991);
    ASSERT_TRUE(ShownOverHud(SaveDialog()));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Native("positions")));
    EXPECT_TRUE(Rows(SaveDialog()).empty());
    CloseDialogs();
    folder.Write("positions/break", "x");
    Submenu(9)->onItemChosen.Fire(99);
    ASSERT_TRUE(ShownOverHud(OpenDialog()));
    EXPECT_EQ(Rows(OpenDialog()), std::vector<std::u16string>{u"break"});
    CloseDialogs();

    // A "replays" that cannot be made is logged; the dialog shows with its list as it was.
    std::filesystem::remove_all(folder.Native("replays"));
    folder.Write("replays", "a file in the folder's place");
    Click(60);
    EXPECT_TRUE(ShownOverHud(OpenDialog()));
    EXPECT_EQ(Rows(OpenDialog()), std::vector<std::u16string>{u"break"});
    EXPECT_EQ(program->Holding(u"^1failed to create directory for replays").size(), 1u);
    CloseDialogs();
}

TEST_F(DialogTest, OnlyABareFileNameIsReadOrWritten)
{
    StartPractice();
    folder.MakeFolder("positions");
    folder.MakeFolder("replays");
    folder.MakeFolder("x");
    const std::vector<std::string> around = FilesIn(".");
    struct Case {
        std::u16string name;
        bool accepted;
    } cases[] = {
        {u"a", true},
        {u"../a", false},
        {u"/abs/a", false},
        {u"C:a", false},
        {u"x\\a", false},
        {u"x/a", false},
        {u"..", false},
        // The longest that still leaves room for the file written beside it first.
        {std::u16string(250, u'n'), true},
        {std::u16string(256, u'n'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow16(c.name.substr(0, 12)) + " (" + std::to_string(c.name.size()) + ")");
        program->lines.clear();
        // Typed into the save dialog: positions written only under a bare name.
        Submenu(9)->onItemChosen.Fire(991);
        ConfirmTyped(SaveDialog(), c.name);
        CloseDialogs();
        EXPECT_EQ(FilesIn("positions"), c.accepted ? std::vector<std::string>{Narrow16(c.name)}
                                                   : std::vector<std::string>{});
        EXPECT_TRUE(FilesIn("x").empty());
        EXPECT_EQ(FilesIn("."), around);
        EXPECT_EQ(program->Holding(u"^1refused file name").size(), c.accepted ? 0u : 1u);

        // Picked in the load dialog: a replay read only under a bare name.
        folder.Write("replays/" + (c.accepted ? Narrow16(c.name) : std::string("kept")), "not a replay");
        Click(60);
        x::H<ui::GfxList::Node> row(new ui::GfxList::Node);
        row->SetText(c.name);
        FileList(OpenDialog())->AddItem(row.GetPtr());
        program->lines.clear();
        ConfirmRow(OpenDialog(), c.name);
        CloseDialogs();
        EXPECT_EQ(program->Holding(u"^1refused file name").size(), c.accepted ? 0u : 1u);
        EXPECT_EQ(program->Holding(u"Failed to load replay").size(), c.accepted ? 1u : 0u) << "the file was read";
        EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
        std::filesystem::remove_all(folder.Native("positions"));
        std::filesystem::remove_all(folder.Native("replays"));
        folder.MakeFolder("replays");
    }
}

TEST_F(DialogTest, ReplaysAndPositionsGoOutAndComeBackThroughTheDialogs)
{
    StartPractice();
    FillCurrentReplay(2);

    // "Save frame" takes the running frame into the playback replay and saves that.
    Submenu(1)->onItemChosen.Fire(12);
    ASSERT_TRUE(ShownOverHud(SaveDialog()));
    ConfirmTyped(SaveDialog(), u"my frame");
    CloseDialogs();
    g::SnookerReplay saved;
    ASSERT_TRUE(saved.Load(u"replays\\my frame"));
    EXPECT_EQ(saved.shots, ref->GetCurrentReplay()->shots);

    // Nothing picked, nothing played; the file picked plays with the free camera.
    Click(60);
    EXPECT_EQ(Rows(OpenDialog()), std::vector<std::u16string>{u"my frame"});
    OpenDialog()->onOk.Fire(OpenDialog());
    EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
    ConfirmRow(OpenDialog(), u"my frame");
    CloseDialogs();
    ASSERT_EQ(ref->GetState(), g::ERefereeState_Replay);
    EXPECT_EQ(ref->GetPlaybackReplay()->shots, saved.shots);
    EXPECT_EQ(BarText(), u"Shot 1/2    Speed 1x");
    EXPECT_EQ(ButtonText(63), u"TrackCam");

    // The replay bar's save button writes the replay that plays.
    ref->GetPlaybackReplay()->shots.pop_back();
    Click(61);
    ConfirmTyped(SaveDialog(), u"one shot");
    CloseDialogs();
    ASSERT_TRUE(saved.Load(u"replays\\one shot"));
    EXPECT_EQ(saved.shots.size(), 1u);
    Click(64);

    // Positions saved, the cue ball moved, the positions loaded again.
    const V3 at = BallPosition(0);
    Submenu(9)->onItemChosen.Fire(991);
    ConfirmTyped(SaveDialog(), u"spot");
    CloseDialogs();
    ASSERT_TRUE(folder.Exists("positions/spot"));
    const float elsewhere[3] = {at.x + 0.2f, at.y, at.z + 0.3f};
    table->solver->SetBallPosition(0, elsewhere);
    Submenu(9)->onItemChosen.Fire(99);
    ConfirmRow(OpenDialog(), u"spot");
    CloseDialogs();
    EXPECT_NEAR(BallPosition(0).x, at.x, 1e-4f);
    EXPECT_NEAR(BallPosition(0).z, at.z, 1e-4f);
}

TEST_F(DialogTest, WithoutItsDialogFileACommandIsLoggedAndDoesNothing)
{
    std::filesystem::remove(folder.Native("scene/FileOpenDlg.xml"));
    folder.Write("scene/FileSaveDlg.xml", "<GfxLabel/>");
    NewReferee();
    EXPECT_EQ(OpenDialog(), nullptr);
    EXPECT_EQ(SaveDialog(), nullptr);
    StartPractice();
    FillCurrentReplay(1);
    program->lines.clear();
    Click(60);
    Click(61);
    Submenu(1)->onItemChosen.Fire(11);
    Submenu(1)->onItemChosen.Fire(12);
    Submenu(9)->onItemChosen.Fire(99);
    Submenu(9)->onItemChosen.Fire(991);
    EXPECT_EQ(program->Holding(u"^1no file dialog: scene\\FileOpenDlg.xml did not load").size(), 3u);
    EXPECT_EQ(program->Holding(u"^1no file dialog: scene\\FileSaveDlg.xml did not load").size(), 3u);
    EXPECT_EQ(hud->modalChild.GetPtr(), nullptr);
    EXPECT_FALSE(folder.Exists("replays"));
    EXPECT_FALSE(folder.Exists("positions"));
    EXPECT_EQ(ref->GetState(), g::ERefereeState_SelectBall);
}

} // namespace

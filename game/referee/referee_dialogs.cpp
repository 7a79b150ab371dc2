// The file dialogs of the game screen: replays from and to the "replays" folder, ball
// positions from and to "positions". A name picked or typed there names a file of its
// folder and nothing else.
#include "game/referee/snooker_game_referee.h"

#include "base/xException.h"
#include "base/xFile.h"
#include "base/xFind.h"
#include "base/xFormat.h"
#include "engine/frame/zoProgram.h"
#include "game/table/ball_positions.h"
#include "game/table/hud_window.h"
#include "ui/uiGfxDialog.h"
#include "ui/uiGfxEdit.h"
#include "ui/uiGfxList.h"

#include <algorithm>
#include <vector>

namespace g {

namespace {

constexpr char16_t kDialogReplayFolder[] = u"replays";
constexpr char16_t kDialogPositionsFolder[] = u"positions";
// The longest name a file system takes for one component.
constexpr size_t kMaxFileNameUnits = 255;
constexpr float kFileRowTextScale = 0.5f;
const x::Color4_<float> kFileRowTextColour{0.0f, 0.0f, 0.0f, 1.0f};

// A name of one file inside the folder: no separator, no "..", no drive, nothing the
// system would read as another place, and not longer than a name can be.
bool IsBareFileName(const std::u16string& name)
{
    if (name.empty() || name.size() > kMaxFileNameUnits || name.find(u"..") != std::u16string::npos)
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char16_t c) { return c == u'\\' || c == u'/' || c == u':' || c < 0x20; });
}

// The name with its folder, or empty after the refusal is logged. An empty name is no
// choice and is not logged.
std::u16string DialogFilePath(const std::u16string& folder, const std::u16string& name)
{
    if (name.empty())
        return {};
    if (!IsBareFileName(name)) {
        zo::ProgramLog(u"^1refused file name \"" + name + u"\": not a plain name of the folder " + folder);
        return {};
    }
    return folder + u"\\" + name;
}

ui::GfxList* DialogFileList(ui::GfxDialog* dialog)
{
    return dialog ? x::DynamicCast<ui::GfxList>(dialog->FindChild(SnookerGameReferee::kDialogFiles)) : nullptr;
}

std::u16string PickedFileName(ui::GfxDialog* dialog)
{
    ui::GfxList* list = DialogFileList(dialog);
    return list ? ui::GfxList::GetRowText(list->GetItem(list->GetSelectedItem())) : std::u16string();
}

std::u16string TypedFileName(ui::GfxDialog* dialog)
{
    auto* edit = dialog ? x::DynamicCast<ui::GfxEdit>(dialog->FindChild(SnookerGameReferee::kDialogName)) : nullptr;
    return edit ? edit->GetText() : std::u16string();
}

// The folder's files by name, so that the list reads the same on every system.
void FillFileList(ui::GfxList& list, const std::u16string& folder)
{
    std::vector<std::u16string> names;
    x::file::Find find;
    find.Begin(folder + u"\\*.*");
    while (find.Next())
        if (!find.IsFolder())
            names.push_back(find.GetName());
    std::sort(names.begin(), names.end());
    list.Clear();
    for (const std::u16string& name : names) {
        x::H<ui::GfxList::Node> row(new ui::GfxList::Node);
        row->SetText(name);
        row->text.scale.SetOffset(kFileRowTextScale);
        row->text.normalColor = kFileRowTextColour;
        row->text.color.SetOffset(kFileRowTextColour);
        list.AddNode(row.GetPtr(), false);
    }
    list.UpdateList();
    list.UpdateRect();
}

void LogMissingDialog(const char16_t* fileName)
{
    zo::ProgramLog(x::FormatString(u"^1no file dialog: %s did not load", fileName));
}

} // namespace

bool SnookerGameReferee::ShowFileDialog(ui::GfxDialog* dialog, void (SnookerGameReferee::*confirm)(ui::GfxDialog*),
                                        const std::u16string& folder)
{
    if (!dialog)
        return false;
    dialog->onOk.Connect(this, confirm);
    dialog->ShowModal(GetHudWindow(), true);
    try {
        x::file::CreateDir(folder, true);
    } catch (const x::Exception&) {
        // The dialog stays as it is, its list unchanged.
        zo::ProgramLog(u"^1failed to create directory for " + folder);
        return true;
    }
    if (ui::GfxList* list = DialogFileList(dialog))
        FillFileList(*list, folder);
    return true;
}

void SnookerGameReferee::OpenReplayLoadDialog()
{
    if (!ShowFileDialog(fileOpenDialog_.GetPtr(), &SnookerGameReferee::OnReplayLoadConfirm, kDialogReplayFolder))
        LogMissingDialog(u"scene\\FileOpenDlg.xml");
}

void SnookerGameReferee::OpenReplaySaveDialog()
{
    if (!ShowFileDialog(fileSaveDialog_.GetPtr(), &SnookerGameReferee::OnReplaySaveConfirm, kDialogReplayFolder))
        LogMissingDialog(u"scene\\FileSaveDlg.xml");
}

void SnookerGameReferee::OpenPositionsDialog(bool save)
{
    const bool shown = save ? ShowFileDialog(fileSaveDialog_.GetPtr(), &SnookerGameReferee::OnPositionsSaveConfirm,
                                             kDialogPositionsFolder)
                            : ShowFileDialog(fileOpenDialog_.GetPtr(), &SnookerGameReferee::OnPositionsLoadConfirm,
                                             kDialogPositionsFolder);
    if (!shown)
        LogMissingDialog(save ? u"scene\\FileSaveDlg.xml" : u"scene\\FileOpenDlg.xml");
}

void SnookerGameReferee::OnReplayLoadConfirm(ui::GfxDialog* dialog)
{
    const std::u16string path = DialogFilePath(kDialogReplayFolder, PickedFileName(dialog));
    if (!path.empty())
        PlayReplayFile(path);
}

void SnookerGameReferee::OnReplaySaveConfirm(ui::GfxDialog* dialog)
{
    const std::u16string path = DialogFilePath(kDialogReplayFolder, TypedFileName(dialog));
    if (!path.empty() && !playbackReplay_->Save(path))
        zo::ProgramLog(u"^1failed to save the replay " + path);
}

void SnookerGameReferee::OnPositionsLoadConfirm(ui::GfxDialog* dialog)
{
    const std::u16string path = DialogFilePath(kDialogPositionsFolder, PickedFileName(dialog));
    if (!path.empty())
        LoadBallPositions(*this, path);
}

void SnookerGameReferee::OnPositionsSaveConfirm(ui::GfxDialog* dialog)
{
    const std::u16string path = DialogFilePath(kDialogPositionsFolder, TypedFileName(dialog));
    if (!path.empty())
        SaveBallPositions(*this, path);
}

} // namespace g

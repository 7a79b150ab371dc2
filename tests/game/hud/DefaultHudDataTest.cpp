// The game screen's default data where the client's build leaves it: the HUD layout with
// every window its users find by id and cast, the popup menu and the file dialogs as their
// classes, every layout read by xmllint too, the English texts through both readers, the
// fonts with every character of the code page and the toolkit's fixed pictures.
#include "base/xCodePage.h"
#include "base/xObjectXml.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "base/xml/xXmlDocument.h"
#include "base/xPackFile.h"
#include "engine/devices/zoTexture.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/scene/text/zoText.h"
#include "game/app/windows/wnd_chat.h"
#include "game/hud/hud_progress_ctrl.h"
#include "game/hud/hud_view.h"
#include "platform/os/pfFiles.h"
#include "tests/engine/devices/DeviceFixture.h"
#include "tests/support/XmlLint.h"
#include "ui/2d/zoCharset.h"
#include "ui/2d/zoFont.h"
#include "ui/uiButton.h"
#include "ui/uiGfxButton.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiGfxDialog.h"
#include "ui/uiGfxEdit.h"
#include "ui/uiGfxImage.h"
#include "ui/uiGfxLabel.h"
#include "ui/uiGfxList.h"
#include "ui/uiGfxMultilineText.h"
#include "ui/uiGfxProgress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#ifdef VK_CLIENT_DATA_DIR

namespace {

using test::Narrow;

// The engine over the client's data root on the recording device, as the game reads it.
class ClientData : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        OpenWindow(true, 640, 480);
        MakeGfx();
        MakeDevice();
        before_ = std::filesystem::current_path();
        pf::SetCurrentFolder(VK_CLIENT_DATA_DIR);
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        program->lines.clear();
    }
    void TearDown() override
    {
        x::g_PackManager.Reset();
        pf::SetCurrentFolder(before_.string());
        DeviceFixture::TearDown();
    }
    // The error lines ("^1...") logged so far.
    std::string Errors() const
    {
        std::string out;
        for (const std::u16string& line : program->Holding(u"^1"))
            out += Narrow(line) + "\n";
        return out;
    }

private:
    std::filesystem::path before_;
};

// Every window of the tree below `w`, depth first.
void Walk(ui::Window* w, const std::function<void(ui::Window*)>& visit)
{
    visit(w);
    for (const x::H<ui::Window>& child : w->childs)
        if (child)
            Walk(child.GetPtr(), visit);
}

template <class T>
bool Is(ui::Window* w)
{
    return x::DynamicCast<T>(w) != nullptr;
}

// The HUD's contract with the referee, the cue and the game: each id its users look up
// from the root, and the class they cast it to.
struct HudRow {
    int32_t id;
    const char* kind;
    bool (*is)(ui::Window*);
};
const HudRow kHudRows[] = {
    {7, "sight view", Is<g::GViewHUD>},
    {5, "power slider", Is<ui::GfxProgress>},
    {6, "elevation slider", Is<ui::GfxProgress>},
    {30, "chalk bar", Is<ui::GfxProgress>},
    {54, "replay seek bar, set by the mouse", Is<g::GProgressCtrl>},
    {9, "status line", Is<ui::GfxLabel>},
    {10, "ball on line", Is<ui::GfxLabel>},
    {25, "power in percent", Is<ui::GfxLabel>},
    {26, "elevation in degrees", Is<ui::GfxLabel>},
    {66, "replay counter", Is<ui::GfxLabel>},
    {8, "crosshair", Is<ui::GfxImage>},
    {31, "accuracy bar", Is<ui::GfxImage>},
    {32, "accuracy pointer", Is<ui::GfxImage>},
    {41, "red icon", Is<ui::GfxImage>},
    {42, "yellow icon", Is<ui::GfxImage>},
    {43, "green icon", Is<ui::GfxImage>},
    {44, "brown icon", Is<ui::GfxImage>},
    {45, "blue icon", Is<ui::GfxImage>},
    {46, "pink icon", Is<ui::GfxImage>},
    {47, "black icon", Is<ui::GfxImage>},
    {105, "sight marker", Is<ui::Window>},
    {103, "score panel", Is<ui::Window>},
    {106, "join panel", Is<ui::Window>},
    {104, "replay bar", Is<ui::Window>},
    {100, "aiming panel", Is<ui::Window>},
    {101, "chat panel", Is<ui::Window>},
    {102, "button panel", Is<ui::Window>},
    {57, "pause button with its text", Is<ui::GfxButton>},
    {63, "camera button with its text", Is<ui::GfxButton>},
    {81, "chat panel's open arrow", Is<ui::Window>},
    {82, "chat panel's close arrow", Is<ui::Window>},
    {83, "button panel's open arrow", Is<ui::Window>},
    {84, "button panel's close arrow", Is<ui::Window>},
    {15, "four seats' plate", Is<ui::Window>},
    {16, "four seats' plate", Is<ui::Window>},
    {401, "chat line", Is<ui::GfxEdit>},
    {400, "the table's chat window", Is<g::WndChat>},
};
// The buttons whose clicks the referee connects.
const int32_t kHudButtons[] = {13, 28, 33, 331, 34, 35, 36, 37, 38, 39, 40, 303, 304, 332, 75, 76,
                               55, 56, 57, 58, 59, 60, 61, 62, 63, 64};

TEST_F(ClientData, HudWindowsAreFoundByIdAsTheClassesTheirUsersCastTo)
{
    x::H<ui::Window> hud = x::LoadObject<ui::Window>(u"scene\\hud.xml");
    ASSERT_TRUE(hud);
    EXPECT_EQ(Errors(), "");
    // A button draws its own children only while it is pressed.
    auto insideAButton = [](ui::Window* w) {
        for (ui::Window* up = w->parent.Get(); up; up = up->parent.Get())
            if (Is<ui::Button>(up))
                return true;
        return false;
    };
    for (const HudRow& row : kHudRows) {
        SCOPED_TRACE(std::to_string(row.id) + " " + row.kind);
        ui::Window* w = hud->FindChild(row.id);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(row.is(w));
        EXPECT_FALSE(insideAButton(w));
    }
    for (int32_t id : kHudButtons) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Is<ui::Button>(hud->FindChild(id)));
    }
    // The chat window sends what its entry holds only beside a history: they are its
    // first two children.
    ui::Window* chat = hud->FindChild(400);
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(Is<ui::GfxMultilineText>(chat->GetChild(g::WndChat::kHistory)));
    EXPECT_EQ(chat->GetChild(g::WndChat::kEntry), hud->FindChild(401));

    // The score panel is first in the tree: the ids its labels share with the join panel
    // reach it from the root.
    ui::Window* panel = hud->FindChild(103);
    ui::Window* join = hud->FindChild(106);
    ASSERT_TRUE(panel && join);
    for (int32_t id : {0, 1, 2, 3, 11, 14, 17, 90, 91}) {
        SCOPED_TRACE(id);
        ui::Window* label = hud->FindChild(id);
        ASSERT_TRUE(Is<ui::GfxLabel>(label));
        EXPECT_TRUE(label->HasAncestor(panel));
        EXPECT_EQ(panel->FindChild(id), label);
    }
    for (int32_t seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        ui::Window* label = join->FindChild(seat);
        EXPECT_TRUE(Is<ui::GfxLabel>(label) && label->HasAncestor(join));
        ui::Window* button = join->FindChild(50 + seat);
        EXPECT_TRUE(Is<ui::Button>(button) && button->HasAncestor(join));
    }
    for (int32_t id = 55; id <= 64; ++id)
        EXPECT_TRUE(hud->FindChild(id)->HasAncestor(hud->FindChild(104))) << id;

    // No window outside the two panels answers to an id of theirs: a window left without
    // an id would take the first seat's.
    std::map<int32_t, int> seen;
    Walk(hud.GetPtr(), [&](ui::Window* w) {
        if (!w->HasAncestor(panel) && !w->HasAncestor(join))
            ++seen[w->id];
    });
    for (const auto& [id, count] : seen)
        EXPECT_EQ(count, 1) << "id " << id << " is held by " << count << " windows";
    EXPECT_EQ(seen.count(0), 0u);
}

TEST_F(ClientData, HudAnimationsShowAndHideThePanels)
{
    x::H<ui::Window> hud = x::LoadObject<ui::Window>(u"scene\\hud.xml");
    ASSERT_TRUE(hud);
    const float savedFrameTime = zo::FrameTime;
    // Every animation of the layout is shorter than a second.
    zo::FrameTime = 1.0f;
    auto play = [](zo::AnimControl<x::Vector2_<float>>& control, int32_t n) {
        EXPECT_GT(control.GetAnims().size(), size_t(n));
        control.Play(n);
        control.Update();
        return control.GetValue();
    };
    auto shown = [](ui::Window* w, const x::Vector2_<float>& at) {
        const x::Vector2_<float> s = w->size.GetValue();
        return at.x >= 0 && at.y >= 0 && at.x + s.x <= 640 && at.y + s.y <= 480;
    };
    auto outOfSight = [](const x::Vector2_<float>& at) { return at.x >= 640 || at.y >= 480; };
    // The chat line and the command buttons start out of sight; animation 0 brings them in
    // whole, animation 1 takes them out again.
    for (int32_t id : {101, 102}) {
        SCOPED_TRACE(id);
        ui::Window* w = hud->FindChild(id);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(outOfSight(w->pos.GetValue()));
        EXPECT_TRUE(shown(w, play(w->pos, 0)));
        EXPECT_TRUE(outOfSight(play(w->pos, 1)));
    }
    // The marker grows from nothing to its size.
    ui::Window* marker = hud->FindChild(105);
    const x::Vector2_<float> full = marker->size.GetValue();
    EXPECT_GT(full.x, 0);
    marker->size.Play(0);
    EXPECT_EQ(marker->size.GetValue().x, 0.0f);
    EXPECT_EQ(play(marker->size, 0).x, full.x);
    // The status line has a colour animation to start.
    auto* status = x::DynamicCast<ui::GfxLabel>(hud->FindChild(9));
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->color.GetAnims().empty());
    zo::FrameTime = savedFrameTime;
}

TEST_F(ClientData, PopupMenuAndFileDialogsLoadAsTheirClasses)
{
    x::H<ui::GfxContextMenu> menu = x::LoadObject<ui::GfxContextMenu>(u"ui\\popupmenu.xml");
    ASSERT_TRUE(menu);
    // Hidden until the game pops it up over the HUD.
    EXPECT_FALSE(menu->IsVisible());

    for (const char16_t* name : {u"scene\\FileOpenDlg.xml", u"scene\\FileSaveDlg.xml"}) {
        SCOPED_TRACE(Narrow(name));
        x::H<ui::GfxDialog> dialog = x::LoadObject<ui::GfxDialog>(name);
        ASSERT_TRUE(dialog);
        ui::Window* list = dialog->FindChild(200);
        EXPECT_TRUE(Is<ui::GfxList>(list) && list->HasAncestor(dialog.GetPtr()));
        ASSERT_TRUE(dialog->buttonOk && dialog->buttonCancel);
        EXPECT_TRUE(dialog->buttonOk->IsVisible());
        EXPECT_TRUE(dialog->buttonCancel->IsVisible());
        // Shown as loaded, the two stand side by side inside the dialog.
        const float okRight = dialog->buttonOk->pos.GetValue().x + dialog->buttonOk->size.GetValue().x;
        const float cancelLeft = dialog->buttonCancel->pos.GetValue().x;
        EXPECT_LE(okRight, cancelLeft);
        EXPECT_LE(cancelLeft + dialog->buttonCancel->size.GetValue().x, dialog->size.GetValue().x);
    }
    x::H<ui::GfxDialog> save = x::LoadObject<ui::GfxDialog>(u"scene\\FileSaveDlg.xml");
    ASSERT_TRUE(save);
    EXPECT_TRUE(Is<ui::GfxEdit>(save->FindChild(201)));
    EXPECT_EQ(Errors(), "");
}

// The table of the game's texts as the game reads "strings.xml": every attribute keyed by
// the names of the elements from the root's child down to its own, joined by dots.
void WalkTexts(const x::xml::Tag& tag, const std::u16string& prefix, std::map<std::u16string, std::u16string>& out)
{
    for (const x::xml::Attribute& attribute : tag.attributes)
        out[prefix + attribute.name] = attribute.value;
    for (const x::H<x::xml::Tag>& child : tag.children)
        if (child)
            WalkTexts(*child, prefix + child->name + u".", out);
}

size_t CountOf(const std::u16string& text, const std::u16string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(ClientData, SystemChatTextsReachBothReaders)
{
    // The referee's lines, each with the names it passes for the text's placeholders.
    const struct {
        const char16_t* key;
        size_t names;
    } kLines[] = {
        {u"XFouled", 1}, {u"CueBallSnookered", 0}, {u"FreeBall", 1},
        {u"CueBallAngled", 0}, {u"RestoreCueBall", 0}, {u"TouchBall", 0},
    };
    const std::u16string file = u"language\\english\\strings.xml";
    x::xml::Document document;
    document.Parse(x::file::ReadText(file));
    std::map<std::u16string, std::u16string> game;
    WalkTexts(document.root, {}, game);
    x::H<zo::Text> engine(new zo::Text(file.c_str()));
    for (const auto& line : kLines) {
        SCOPED_TRACE(Narrow(line.key));
        const auto found = game.find(std::u16string(u"UI.Game.SystemChatMessages.") + line.key);
        ASSERT_NE(found, game.end());
        EXPECT_EQ(CountOf(found->second, u"%"), line.names);
        EXPECT_EQ(CountOf(found->second, u"%s"), line.names);
        EXPECT_GT(found->second.size(), 2 * line.names);
        // The engine's table keys a text by its innermost element alone.
        EXPECT_EQ(engine->Get(std::u16string(u"SystemChatMessages.") + line.key), found->second);
    }
}

TEST_F(ClientData, FontsHoldEveryCharacterOfTheCodePage)
{
    for (const char16_t* name : {u"language\\english\\fonts\\sans14.fff", u"language\\english\\fonts\\sansbold16.fff"}) {
        SCOPED_TRACE(Narrow(name));
        x::H<zo::Charset> charset;
        zo::LoadCharset(charset, name, false, true);
        ASSERT_TRUE(charset);
        EXPECT_GE(charset->lineHeight, 14);
        for (int code = 32; code <= 255; ++code) {
            const zo::Image* glyph = charset->GetGlyph(x::CodePage::ToWide(static_cast<unsigned char>(code)));
            ASSERT_NE(glyph, nullptr) << code;
            EXPECT_GT(glyph->size.z - glyph->size.x, 0) << code;
            EXPECT_TRUE(glyph->texture) << code;
        }
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(ClientData, ToolkitPicturesLoadByTheNamesTheControlsOpen)
{
    for (const char16_t* name :
         {u"engine\\plus.*", u"engine\\minus.*", u"engine\\close.*", u"engine\\slider.*", u"engine\\hslider_bg.*",
          u"engine\\vslider_bg.*", u"engine\\menu_open.*", u"engine\\chess.*", u"engine\\img_MainGradientSlider.*",
          u"textures\\Spinner\\img_Spinner_Top.*", u"textures\\Spinner\\img_Spinner_Bottom.*",
          u"textures\\Spinner\\img_Spinner_Normal.*", u"textures\\Spinner\\img_Spinner_Spinning.*"}) {
        SCOPED_TRACE(Narrow(name));
        x::H<zo::Texture> texture;
        zo::LoadTexture(texture, name, false, true);
        ASSERT_TRUE(texture);
        EXPECT_TRUE(texture->GetInterface());
        EXPECT_GT(texture->GetWidth(), 0);
    }
    EXPECT_EQ(Errors(), "");
}

// The hand-written files of the game screen as libxml2 reads them.
TEST(ClientDataFiles, EveryLayoutAndTextFilePassesXmlLint)
{
    for (const char* file : {"scene/hud.xml", "scene/FileOpenDlg.xml", "scene/FileSaveDlg.xml", "ui/popupmenu.xml",
                             "language/english/strings.xml"}) {
        SCOPED_TRACE(file);
        std::string out;
        EXPECT_EQ(test::RunXmlLint("--noout", std::string(VK_CLIENT_DATA_DIR) + "/" + file, &out), 0) << out;
    }
}

} // namespace

#endif

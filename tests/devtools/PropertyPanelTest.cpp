// The property panel over a fake object manager: the file view's folders and file rows,
// their pruning, the property view's title, the panel menu's enabling and Escape.
#include "PropertyPanelFixture.h"

#include "devtools/zoFileViewNode.h"
#include "devtools/zoPropViewNode.h"
#include "devtools/zoPropertyPanel.h"
#include "script/console/zoEnvironment.h"
#include "ui/uiGfxContextMenu.h"
#include "ui/uiGfxRect.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using test::Narrow;

class PropertyPanelTest : public test::PropertyPanelFixture {
protected:

    // A variable that cannot be read counts as hidden; SetShown has no such fallback and needs the
    // variable to exist.
    bool Shown() const { return environment->Bool(u"misc:showPropertyPanel").value_or(false); }
    void SetShown(bool value) { environment->FindVar<x::script::BoolVar>(u"misc:showPropertyPanel")->Set(value); }

    // One update of the panel, as the frame runs it.
    void Frame()
    {
        ui::EventList events;
        panel->Update(events);
    }

    // Makes a distinct object and keeps it in objects, so the plain pointer returned can be handed
    // to the panel and the manager for the rest of the test.
    x::ManipulatedObject* Object()
    {
        objects.push_back(x::H<ui::GfxRect>(new ui::GfxRect));
        return objects.back().GetPtr();
    }

    // The file view's rows, indented two spaces a level, with the object count of file
    // rows after a '#'.
    std::vector<std::string> FileRows() const
    {
        std::vector<std::string> out;
        ui::GfxTreeView* tree = panel->GetFileTree();
        for (int32_t i = 0; i < tree->GetItemCount(); ++i) {
            auto* row = dynamic_cast<zo::FileViewNode*>(tree->GetItem(i));
            if (!row)
                continue;
            // A file in one folder has depth 2, so "ui\menu.xml" with two objects gives four
            // spaces and "menu.xml#2".
            std::string line(size_t(row->depth) * 2, ' ');
            line += Narrow(row->text.str);
            if (row->leaf)
                line += "#" + std::to_string(row->objects.size());
            out.push_back(line);
        }
        return out;
    }

    // Finds a file row by its exact path, case included, passing over folders; gives nullptr when
    // there is no such row.
    zo::FileViewNode* FileRow(const std::u16string& path) const
    {
        ui::GfxTreeView* tree = panel->GetFileTree();
        for (int32_t i = 0; i < tree->GetItemCount(); ++i)
            if (auto* row = dynamic_cast<zo::FileViewNode*>(tree->GetItem(i)); row && row->leaf && row->GetPath() == path)
                return row;
        return nullptr;
    }

    // The menu's items that can be chosen, submenus included, by text.
    std::vector<std::string> EnabledItems()
    {
        std::vector<std::string> out;
        // menu stays in scope through the walk, because menus holds only plain pointers into it.
        x::H<ui::Window> menu(panel->CreateContextMenu());
        std::vector<ui::GfxContextMenu*> menus{x::DynamicCast<ui::GfxContextMenu>(menu.GetPtr())};
        // Submenus found on the way are added to the end of menus, so the loop goes by index,
        // which survives the vector's growth. The outer menu's items thus come before those of its
        // submenus.
        for (size_t m = 0; m < menus.size(); ++m) {
            for (int32_t i = 0; i < menus[m]->GetItemCount(); ++i) {
                auto* node = x::DynamicCast<ui::GfxContextMenu::Node>(menus[m]->GetItem(i));
                if (node->GetChildMenu())
                    menus.push_back(node->GetChildMenu());
                if (node->selectable)
                    out.push_back(Narrow(node->text.str));
            }
        }
        return out;
    }

    std::vector<x::H<ui::GfxRect>> objects;
};

// Folder names and file names follow different rules. "layouts\b.xml" finds the folder row made
// for "Layouts\a.xml" and goes under it, whereas "Menu.xml" and "menu.xml" in one folder stay two
// rows with one object each.
TEST_F(PropertyPanelTest, FileRowsGoUnderFoldersMatchedWithoutCaseAndFilesByExactPath)
{
    struct Case {
        const char* why;
        std::vector<std::u16string> files;
        std::vector<std::string> rows;
    } cases[] = {
        {"a name without a backslash sits under the root", {u"single.xml"}, {"<root>", "  single.xml#1"}},
        {"folders differing in case share the first one's row",
         {u"Layouts\\a.xml", u"layouts\\b.xml"},
         {"<root>", "  Layouts", "    a.xml#1", "    b.xml#1"}},
        {"two objects of one file share a row", {u"ui\\menu.xml", u"ui\\menu.xml"}, {"<root>", "  ui", "    menu.xml#2"}},
        {"file rows match by the exact path, case included; equal keys keep their order",
         {u"ui\\Menu.xml", u"UI\\menu.xml"},
         {"<root>", "  ui", "    Menu.xml#1", "    menu.xml#1"}},
        {"nested folders", {u"a\\b\\c.xml"}, {"<root>", "  a", "    b", "      c.xml#1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new panel for each case starts again from a bare root; the fixture's pointer is
        // replaced, so TearDown deletes the last one.
        delete panel;
        panel = new zo::PropertyPanel(&manager);
        for (const std::u16string& file : c.files)
            panel->AddFileObject(file, Object());
        EXPECT_EQ(FileRows(), c.rows);
    }
}

TEST_F(PropertyPanelTest, TheFirstUpdateShowsWhatTheManagerHeldAndFollowsItsEventsUntilRemovalPrunesToTheRoot)
{
    x::ManipulatedObject* first = Object();
    x::ManipulatedObject* second = Object();
    x::ManipulatedObject* third = Object();
    // Register fires its event here too, yet the tree stays bare; the object shows up with the
    // first update.
    manager.Register(first, u"data\\ui\\menu.xml");
    EXPECT_EQ(FileRows(), (std::vector<std::string>{"<root>"})) << "nothing before the first update";
    Frame();
    EXPECT_TRUE(panel->IsActivated());
    manager.Register(second, u"data\\ui\\menu.xml");
    manager.Register(third, u"data\\scene.xml");
    EXPECT_EQ(FileRows(), (std::vector<std::string>{"<root>", "  data", "    ui", "      menu.xml#2", "    scene.xml#1"}));

    // Removing first lowers the count from 2 to 1. Removing second empties menu.xml, which takes
    // its row and the folder ui with it, while data stays for scene.xml. Removing third leaves the
    // root, which stays even when empty.
    struct Step {
        x::ManipulatedObject* gone;
        std::vector<std::string> rows;
    } steps[] = {
        {first, {"<root>", "  data", "    ui", "      menu.xml#1", "    scene.xml#1"}},
        {second, {"<root>", "  data", "    scene.xml#1"}},
        {third, {"<root>"}},
    };
    for (const Step& s : steps) {
        manager.Unregister(s.gone);
        EXPECT_EQ(FileRows(), s.rows);
    }
    delete panel;   // the subscriptions go with it
    panel = nullptr;
    // The event now fires with no panel alive, so a subscription left behind would call into a
    // deleted object. The new panel gives TearDown one to delete.
    manager.Register(first, u"late.xml");
    panel = new zo::PropertyPanel(&manager);
}

TEST_F(PropertyPanelTest, AFileRowOpensItsPropertyViewTitledWithTheCountAndEditsMarkItsFile)
{
    // Two objects in one file and one in another cover both forms of the title: the count in
    // brackets appears for 2, and a single object leaves the path alone.
    panel->AddFileObject(u"ui\\menu.xml", Object());
    panel->AddFileObject(u"ui\\menu.xml", Object());
    panel->AddFileObject(u"ui\\one.xml", Object());
    EXPECT_EQ(Narrow(panel->GetStatusText()), "Pellmark property editor v1.2");

    struct Case {
        std::u16string path;
        std::string title;
    } cases[] = {{u"ui\\menu.xml", "ui\\menu.xml (2)"}, {u"ui\\one.xml", "ui\\one.xml"}};
    for (const Case& c : cases) {
        zo::FileViewNode* row = FileRow(c.path);
        ASSERT_NE(row, nullptr);
        row->Activate();
        ASSERT_NE(panel->GetPropertyTree(), nullptr);
        EXPECT_EQ(Narrow(panel->GetPropertyTree()->title->text.str), c.title);
        EXPECT_FALSE(panel->GetFileTree()->enabled);
        auto* root = dynamic_cast<zo::PropViewNode*>(panel->GetPropertyTree()->GetItem(0));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->objects.size(), row->objects.size());
        EXPECT_EQ(Narrow(root->typeLabel->text.str), "GfxRect");
        // The entry pairs the object with the file row it was opened from, which ties it to its
        // file.
        EXPECT_EQ(root->objects.front().second, row);
        panel->ShowFileView();
    }

    // Marking the row does two things: the row itself remembers it, and the manager is told the
    // file name, once.
    FileRow(u"ui\\one.xml")->SetModified(true);
    EXPECT_TRUE(FileRow(u"ui\\one.xml")->IsModified());
    EXPECT_EQ(manager.modified, (std::vector<std::string>{"ui\\one.xml"}));
}

// EnabledItems asks for a new menu at each call, so the two lists show what the panel allows at
// that moment. Opening a file adds the update, save and "File view" commands to the three that are
// there from the start.
TEST_F(PropertyPanelTest, TheMenuOffersThePropertyViewCommandsOnlyWhileItIsShown)
{
    panel->AddFileObject(u"a.xml", Object());
    EXPECT_EQ(EnabledItems(), (std::vector<std::string>{"Activate", "Debug", "Toggle UI tune mode"}));
    FileRow(u"a.xml")->Activate();
    EXPECT_EQ(EnabledItems(), (std::vector<std::string>{"Update property view", "Save property view", "Activate",
                                                        "Debug", "File view", "Toggle UI tune mode"}));

    // DrawAllFrames is global, so the command runs twice and leaves the flag as it was for the
    // tests that follow.
    const bool tune = ui::DrawAllFrames;
    panel->HandleEvent({zo::PropertyPanel::kMenuToggleTune, 0, ui::kEventRowClicked, nullptr});
    EXPECT_NE(ui::DrawAllFrames, tune);
    panel->HandleEvent({zo::PropertyPanel::kMenuToggleTune, 0, ui::kEventRowClicked, nullptr});
    EXPECT_EQ(ui::DrawAllFrames, tune);

    panel->HandleEvent({zo::PropertyPanel::kMenuUpdateView, 0, ui::kEventRowClicked, nullptr});
    EXPECT_EQ(panel->GetStatusText(), u"Текущее окно свойств обновлено");
    // The command counts as handled, and so returns true, although the view does not change.
    EXPECT_TRUE(panel->HandleEvent({zo::PropertyPanel::kMenuPropertyView, 0, ui::kEventRowClicked, nullptr}));
    EXPECT_TRUE(panel->IsPropertyViewShown()) << "\"Property view\" does nothing";
    panel->HandleEvent({zo::PropertyPanel::kMenuFileView, 0, ui::kEventRowClicked, nullptr});
    EXPECT_FALSE(panel->IsPropertyViewShown());
    EXPECT_TRUE(panel->GetFileTree()->enabled);
    EXPECT_NE(panel->GetPropertyTree(), nullptr) << "the tree goes at the next update";
    Frame();
    EXPECT_EQ(panel->GetPropertyTree(), nullptr);
}

// The three cases end alike, with the file tree enabled and no property view; they differ in
// whether the panel itself remains shown. Of the three, Escape from a file's view is the one that
// keeps it.
TEST_F(PropertyPanelTest, EscapeHidesTheFileViewReturnsFromAFileAndResetsASelectorsView)
{
    panel->AddFileObject(u"a.xml", Object());
    enum class Open { None, File, Selector };
    struct Case {
        const char* why;
        Open open;
        bool shownAfter;
        bool propertyViewAfter;
    } cases[] = {
        {"the file view hides the panel", Open::None, false, false},
        {"a file's property view returns to the file view", Open::File, true, false},
        {"a selector's property view hides the panel and resets it", Open::Selector, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Brings the panel to one starting point, shown and on the file view, whatever the case
        // before it left behind; the first case, for one, ends hidden.
        SetShown(false);
        panel->ShowFileView();
        SetShown(true);
        if (c.open == Open::File)
            FileRow(u"a.xml")->Activate();
        if (c.open == Open::Selector) {
            // Hidden again first, so the check below proves that ShowObjectProperties itself shows
            // the panel.
            SetShown(false);
            panel->ShowObjectProperties({Object(), Object()}, u"picked");
            EXPECT_TRUE(Shown()) << "a selector shows the panel";
            EXPECT_TRUE(panel->IsOpenedBySelector());
        }
        ui::EventList events;
        panel->OnEscape(events);
        EXPECT_EQ(Shown(), c.shownAfter);
        EXPECT_EQ(panel->IsPropertyViewShown(), c.propertyViewAfter);
        EXPECT_TRUE(panel->GetFileTree()->enabled);
        EXPECT_FALSE(panel->IsOpenedBySelector());
    }
}

TEST_F(PropertyPanelTest, TheClipboardHoldsItsObjectUntilReplaced)
{
    x::WH<x::ManipulatedObject> held;
    {
        // The block ends the test's own hold on the object, so past it the clipboard is what keeps
        // held from reading null.
        x::H<ui::GfxRect> object(new ui::GfxRect);
        held = object.GetPtr();
        panel->SetClipboardObject(object.GetPtr());
        // Setting the object it already holds must not count twice, or the nullptr below would
        // leave the object alive.
        panel->SetClipboardObject(object.GetPtr());
    }
    EXPECT_NE(held.Get(), nullptr);
    EXPECT_EQ(panel->GetClipboardObject(), held.Get());
    panel->SetClipboardObject(nullptr);
    EXPECT_EQ(held.Get(), nullptr);
}

TEST(PropertyPanelStyle, TheMessageBoxShowsOneOkButtonInThePanelStyle)
{
    x::H<ui::GfxDialog> box = zo::PropertyPanel::CreateMessageBox(u"bad value");
    EXPECT_EQ(box->label->text.str, u"bad value");
    ASSERT_NE(box->buttonOk, nullptr);
    EXPECT_EQ(box->buttonOk->text.str, u"Ok");
    EXPECT_EQ(box->buttonOk->size.GetValue().x, 100);
    EXPECT_TRUE(box->buttonOk->stretchImages);
    ASSERT_NE(box->buttonOk->onImage, nullptr);
    EXPECT_EQ(box->buttonOk->onImage->offset.x, 5);
    EXPECT_EQ(box->buttonOk->onImage->texRgn.y, 0.5f);
    EXPECT_NE(box->buttonOk->IsVisible(), false);
    // Holds both for a box without a cancel button and for one that keeps it hidden.
    EXPECT_FALSE(box->buttonCancel && box->buttonCancel->IsVisible());
}

} // namespace

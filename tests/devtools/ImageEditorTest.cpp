// The image editor that "Edit in custom editor..." opens on images: it starts from the
// first image's region, shows the zoom, the selection in pixels with ordered corners and
// the texture's size; "Apply" writes every image and stays, "Update" reads the region
// again, "Ok" writes and refreshes the "texRgn" row, "Cancel" writes nothing.
#include "PropertyPanelFixture.h"

#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "tests/base/xPackTestSupport.h"
#include "devtools/zoFileViewNode.h"
#include "devtools/zoPropViewNode.h"
#include "devtools/zoPropertyPanel.h"
#include "devtools/zoTexRegionEditor.h"
#include "tests/support/PngPictures.h"
#include "ui/2d/zoImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::Narrow;

// Two images that share one texture but differ in region stand under one file in a property panel.
// Open brings up the dialog from the panel's root row, Step feeds it input directly, and the
// helpers find its parts by their position. Everything that reads the dialog needs a successful
// Open first.
class ImageEditorDialog : public test::DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        MakeAll();
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
        // Twice as wide as high, so that mixed-up axes show in the pixel values: half of each side
        // is 32 by 16.
        ASSERT_TRUE(test::WritePng(folder.Native("pic.png"), std::vector<uint32_t>(64 * 32, 0x808080), 64, 32));
        panel = new zo::PropertyPanel(&manager);
        // Left, top, right and bottom as fractions of the texture. The two differ, so the tests
        // can tell which image the editor starts from, and the shared row has no single value to
        // show.
        const x::Vector4_<float> regions[] = {{0, 0, 0.5f, 0.5f}, {0.25f, 0.25f, 1, 1}};
        for (const x::Vector4_<float>& region : regions) {
            images.emplace_back(new zo::Image);
            images.back()->SetTextureName(u"pic.png");
            images.back()->texRgn = region;
            panel->AddFileObject(u"pics.xml", images.back().GetPtr());
        }
        dynamic_cast<zo::FileViewNode*>(panel->GetFileTree()->GetItem(1))->Activate();
    }
    void TearDown() override
    {
        dialog = nullptr;
        // The fixture owns the panel through a plain pointer. TearDown also runs when SetUp stops
        // at its ASSERT; the panel is then still null and the delete does nothing.
        delete panel;
        images.clear();
        // Focus and capture are static state of ui::Window that outlasts this panel, so they are
        // reset before the next test.
        ui::Window::ResetFocusAndCapture();
        x::g_PackManager.Reset();
        DeviceFixture::TearDown();
    }

    // Gives the first row with exactly this text, passing over items of other kinds, or null when
    // there is none.
    zo::PropViewNode* Row(const std::u16string& text) const
    {
        ui::GfxTreeView* tree = panel->GetPropertyTree();
        for (int32_t i = 0; i < tree->GetItemCount(); ++i)
            if (auto* row = dynamic_cast<zo::PropViewNode*>(tree->GetItem(i)); row && row->text.str == text)
                return row;
        return nullptr;
    }
    // The root row's custom editor, shown over the panel; its region editor.
    zo::TexRegionEditor* Open()
    {
        Row(u"<root>")->HandleEvent({zo::PropViewNode::kCustomEditor, 0, ui::kEventRowClicked, nullptr});
        // The handle keeps the dialog for the tests, which still ask it whether it is modal after
        // "Ok" or "Cancel" has closed it.
        dialog = dynamic_cast<ui::GfxDialog*>(panel->modalChild.GetPtr());
        if (!dialog)
            return nullptr;
        for (const x::H<ui::Window>& child : dialog->childs)
            if (auto* region = dynamic_cast<zo::TexRegionEditor*>(child.GetPtr()))
                return region;
        return nullptr;
    }
    // Compares the position within the dialog exactly, which works because the places are whole
    // numbers. A part that has moved gives null.
    template <class T>
    T* ChildAt(float x, float y) const
    {
        for (const x::H<ui::Window>& child : dialog->childs)
            if (auto* found = dynamic_cast<T*>(child.GetPtr()); found && found->pos.GetValue() == V2{x, y})
                return found;
        return nullptr;
    }
    // The value shown beside the caption at the place.
    std::string ValueAt(float x, float y) const
    {
        auto* caption = ChildAt<ui::GfxLabel>(x, y);
        auto* value = caption ? dynamic_cast<ui::GfxLabel*>(caption->GetFirstChild()) : nullptr;
        return value ? Narrow(value->text.str) : "<none>";
    }
    // One input step of the dialog, with a click of the button when one is given.
    void Step(ui::GfxButton* clicked = nullptr)
    {
        // The click is told apart by the button it carries. A null button means a plain step, so a
        // button that was not found would go unnoticed here.
        ui::EventList events;
        if (clicked)
            ui::Append(events, {0, 0, ui::kEventClick, clicked});
        dialog->UpdateSelf(events);
    }
    ui::GfxButton* Apply() const { return ChildAt<ui::GfxButton>(390, 365); }
    ui::GfxButton* Update() const { return ChildAt<ui::GfxButton>(390, 393); }

    using V2 = x::Vector2_<float>;
    using V4 = x::Vector4_<float>;
    // Declared first and so destroyed last of these members, after the images and the manager.
    test::InTempFolder folder;
    test::FakeObjectManager manager;
    zo::PropertyPanel* panel = nullptr;
    std::vector<x::H<zo::Image>> images;
    x::H<ui::GfxDialog> dialog;
};

TEST_F(ImageEditorDialog, ShowsTheFirstImagesRegionInPixelsTheZoomAndTheTextureSize)
{
    zo::TexRegionEditor* region = Open();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(dialog->size.GetValue(), (V2{500, 450}));
    EXPECT_EQ(region->size.GetValue(), (V2{480, 350}));
    EXPECT_EQ(region->screenPos - dialog->screenPos, (V2{10, 10})) << "the parts move with the centred dialog";
    ASSERT_NE(Apply(), nullptr);
    ASSERT_NE(Update(), nullptr);
    EXPECT_EQ(Narrow(Apply()->text.str), "Apply");
    EXPECT_EQ(Narrow(Update()->text.str), "Update");
    EXPECT_EQ(Narrow(dialog->buttonOk->text.str), "Ok");
    EXPECT_EQ(Narrow(dialog->buttonCancel->text.str), "Cancel");
    ASSERT_NE(ChildAt<ui::GfxLabel>(390, 415), nullptr);
    EXPECT_EQ(Narrow(ChildAt<ui::GfxLabel>(390, 415)->text.str), "64x32");

    // The zoom is the smaller of 480 / 64 = 7.5 and 350 / 32 = 10.9, hence 750%.
    Step();
    // 64 by 32 fitted into 480 by 350: as wide as the editor
    EXPECT_EQ(ValueAt(10, 370), "750%");
    EXPECT_EQ(ValueAt(10, 390), "(0, 0, 32, 16)") << "the first image's region";
    EXPECT_EQ(ValueAt(190, 370), "(32, 16)");

    region->GetRegionEditor()->SetScale(1.5f);
    region->GetRegionEditor()->SetSelection({0.75f, 0.5f, 0.25f, 0.125f});   // dragged up and to the left
    Step();
    EXPECT_EQ(ValueAt(10, 370), "150%");
    // The corners are put in order and scaled by 64 and 32: x from 0.25 and 0.75 gives 16 and 48,
    // y from 0.125 and 0.5 gives 4 and 16. The size is then 32 by 12.
    EXPECT_EQ(ValueAt(10, 390), "(16, 4, 48, 16)");
    EXPECT_EQ(ValueAt(190, 370), "(32, 12)");
}

TEST_F(ImageEditorDialog, ApplyWritesEveryImageAndStaysUpdateRestoresCancelWritesNothing)
{
    zo::TexRegionEditor* region = Open();
    ASSERT_NE(region, nullptr);
    region->GetRegionEditor()->SetSelection({0.75f, 0.5f, 0.25f, 0.125f});
    Step(Apply());
    for (const x::H<zo::Image>& image : images)
        EXPECT_EQ(image->texRgn, (V4{0.25f, 0.125f, 0.75f, 0.5f})) << "ordered corners in every image";
    EXPECT_TRUE(dialog->IsActiveModal()) << "Apply keeps the dialog open";
    EXPECT_EQ(manager.modified.size(), 2u);

    // The selection must differ from the images' region here, or "Update" would have nothing to
    // restore. The same goes for the selection set before "Cancel".
    region->GetRegionEditor()->SetSelection({0, 0, 1, 1});
    Step(Update());
    EXPECT_EQ(region->GetRegionEditor()->GetSelection(), (V4{0.25f, 0.125f, 0.75f, 0.5f}));

    region->GetRegionEditor()->SetSelection({0, 0, 1, 1});
    Step(dialog->buttonCancel.GetPtr());
    EXPECT_FALSE(dialog->IsActiveModal());
    for (const x::H<zo::Image>& image : images)
        EXPECT_EQ(image->texRgn, (V4{0.25f, 0.125f, 0.75f, 0.5f})) << "Cancel writes nothing";
}

TEST_F(ImageEditorDialog, OkWritesTheRegionAndTheRegionRowShowsIt)
{
    ui::EventList events;
    panel->Update(events);   // the rows read their values
    zo::PropViewNode* row = Row(u"texRgn");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->editor, nullptr);
    // The images still have different regions, so the row has no common value.
    EXPECT_EQ(row->editor->GetText(), u"<N/A>");

    zo::TexRegionEditor* region = Open();
    ASSERT_NE(region, nullptr);
    region->GetRegionEditor()->SetSelection({0.5f, 0, 1, 0.25f});
    Step(dialog->buttonOk.GetPtr());
    EXPECT_FALSE(dialog->IsActiveModal());
    for (const x::H<zo::Image>& image : images)
        EXPECT_EQ(image->texRgn, (V4{0.5f, 0, 1, 0.25f}));
    // The panel is not updated again after "Ok", so the new text must come from the dialog's own
    // refresh of the row. Both images now agree, and the value replaces "<N/A>".
    EXPECT_EQ(row->editor->GetText(), u"(0.500000, 0.000000, 1.000000, 0.250000)");
}

} // namespace

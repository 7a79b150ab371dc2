// The editor's lists read from a layout through reflection: the classes by name, their
// properties, rows as children and a text list's columns from its child list.
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "ui/uiFindChildAs.h"
#include "ui/uiGfxCustomTextList.h"
#include "ui/uiGfxFrameWindow.h"
#include "ui/uiGfxSimpleList.h"
#include "ui/uiLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace ui;
namespace fs = std::filesystem;

// Loads a layout file by name and checks that the lists in it come back as the right classes with
// their properties, rows and columns. The layout is opened by a bare file name, so SetUp copies it
// from the source tree named by VK_SOURCE_DIR into a temporary folder and makes that the current
// one. The test then finds each window by id and type.
class EditorListLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current folder belongs to the whole process, so it is saved before the change and
        // restored for later tests.
        saved_ = fs::current_path();
        fs::copy_file(fs::path(std::getenv("VK_SOURCE_DIR")) / "tests/ui/layouts/editorlists.xml",
                      fs::path(folder_.Native()) / "editorlists.xml");
        fs::current_path(folder_.Native());
    }
    void TearDown() override
    {
        Window::ResetFocusAndCapture();
        // TearDown runs before the members are destroyed, so the process has left the temporary
        // folder by the time folder_ goes.
        fs::current_path(saved_);
    }

private:
    test::TempFolder folder_;
    fs::path saved_;
};

TEST_F(EditorListLayout, ClassesPropertiesRowsAndColumnsRead)
{
    // Capturing starts before the load so that a failed load can print its log.
    test::LogCapture log;
    x::H<Window> root = LoadLayout(u"editorlists.xml");
    ASSERT_NE(root, nullptr) << log.Text();
    auto* frame = FindChildAs<GfxFrameWindow>(root.GetPtr(), 50);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetStyle(), 0u) << "no title, button or bars until asked for";

    auto* files = FindChildAs<GfxSimpleList>(root.GetPtr(), 51);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->listName, u"Files");
    EXPECT_EQ(files->colorSelection, (x::Color4_<float>{1, 0, 0, 0.5f}));
    EXPECT_EQ(files->GetItemHeight(), 14);
    ASSERT_EQ(files->GetChildCount(), 2);
    // The cast checks that a row read from the layout is a GfxListNode child, not merely that two
    // children exist.
    auto* second = x::DynamicCast<GfxListNode>(files->GetChild(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text.str, u"second");
    EXPECT_EQ(files->GetClass()->GetName(), u"GfxSimpleList");

    auto* table = FindChildAs<GfxCustomTextList>(root.GetPtr(), 60);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columns.size(), 2u);
    EXPECT_EQ(table->columns[1]->listName, u"Rating");
    EXPECT_EQ(table->colorSelection, (x::Color4_<float>{0, 1, 0, 0.5f}));
    // The column positions are checked after the table is given a size.
    table->SetSize({200, 100});
    EXPECT_EQ(table->columns[1]->screenPos, (x::Vector2_<float>{420, 20})) << "side by side by their widths";
    EXPECT_EQ(table->GetChildCount(), 0) << "the columns are not children";
}

} // namespace

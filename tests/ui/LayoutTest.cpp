// Layouts are outside input: what loads, what is left out with a logged line, and what
// refuses the layout.
#include "UiFixture.h"

#include "base/xClassBuilder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "ui/uiLayout.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace ui;

// Not a window: a child of this class is refused by the child list.
class NotAWindow : public x::ImplementType<NotAWindow> {
public:
    // The layouts below use this registered name as a tag, so the element is a class the loader
    // knows and its refusal turns on its type. A tag nobody registered is a different case with
    // its own message.
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"TestNotAWindow", &x::NewObject<NotAWindow>); }
};

// The folder as the program's data root while it lives.
class DataRoot {
public:
    // The old directory is read in the initialiser, before the body changes it. Tests declare the
    // TempFolder first and this second: locals are destroyed in reverse order, so the working
    // directory is back before the folder object goes.
    explicit DataRoot(const std::filesystem::path& folder) : saved_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~DataRoot() { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};

// VK_SOURCE_DIR has to be set in the environment, since getenv gives null otherwise and no path
// can be built from that.
std::filesystem::path TestLayouts() { return std::filesystem::path(std::getenv("VK_SOURCE_DIR")) / "tests/ui/layouts"; }

TEST(Layout, TheHostsLayoutLoadsAsItReads)
{
    DataRoot data(TestLayouts());
    test::LogCapture log;
    x::H<Window> root = LoadLayout(u"nested.xml");
    ASSERT_NE(root, nullptr) << log.Text();
    EXPECT_EQ(root->name, u"root");
    ASSERT_EQ(root->GetChildCount(), 2);
    Window* left = root->GetChild(0);
    EXPECT_EQ(left->GetParent(), root.GetPtr());
    EXPECT_EQ(left->size.GetValue(), (Window::V2{260, 400}));
    // The id is searched for through the whole tree: "one" is a child of `left`, not of the root,
    // and is still found from the root.
    Window* one = root->FindChild(11);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetParent(), left);
    EXPECT_TRUE(one->parentRelative && one->mouseFocus && one->drawFocusFrame && one->processTabs);
    EXPECT_TRUE(root->FindChild(20)->isPanel);
    EXPECT_EQ(one->GetScreenPos(), (Window::V2{40, 40})) << "the parent's screen position is set by Update";
    EventList list;
    // Until this call "one" knows only its own offset of 40. Afterwards its parent's place is
    // counted in as well, and 40 + 40 gives the 80 expected on both axes.
    root->Update(list);
    EXPECT_EQ(one->screenPos, (Window::V2{80, 80}));
    EXPECT_EQ(root->FindChild(21)->screenPos, (Window::V2{380, 80}));

    x::H<Window> other = LoadLayout(u"hidden.xml");
    ASSERT_NE(other, nullptr) << log.Text();
    EXPECT_FALSE(other->FindChild(2)->IsVisible());
    EXPECT_FALSE(other->FindChild(3)->CanTakeFocus());
    EXPECT_FALSE(other->FindChild(4)->CanTakeFocus());
    EXPECT_TRUE(other->CanTakeFocus());
}

// The table holds two outcomes. An unknown class, a child of the wrong type or an unknown
// attribute costs only itself: with NoSuchWindow beside a Window the layout loads with 1 child. A
// value that does not parse, a wrong root or broken XML gives no window at all.
TEST(Layout, BadLayoutsTable)
{
    test::TempFolder folder;
    DataRoot data(folder.Native());
    struct Case {
        const char* name;
        const char* text;
        bool loads;
        int32_t children;
        const char* logged;
    } cases[] = {
        {"unknown class left out", "<Window><childs><NoSuchWindow/><Window id='2'/></childs></Window>", true, 1,
         "'NoSuchWindow' : unknown class name"},
        {"a child that is no window", "<Window><childs><TestNotAWindow/><Window/></childs></Window>", true, 1,
         "^3'Window' : expected, but 'TestNotAWindow' found\n"},
        {"unknown attribute left out", "<Window id='3' colour='red'/>", true, 0, "'colour' : is not a member"},
        {"a bad number refuses the layout", "<Window id='three'/>", false, 0, "bad.xml : "},
        {"a bad vector refuses the layout", "<Window><pos><AnimControl_Vector2 offset='(1,'/></pos></Window>", false,
         0, "bad.xml : "},
        {"a root that is no window", "<TestNotAWindow/>", false, 0, "is not a window"},
        {"not XML at all", "<Window", false, 0, "bad.xml : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, which is why the refused ones can look for "bad.xml
        // : " in the log.
        folder.Write("bad.xml", std::string(c.text));
        // A new capture for each case keeps a line logged by an earlier one from satisfying the
        // search below.
        test::LogCapture log;
        x::H<Window> root = LoadLayout(u"bad.xml");
        EXPECT_EQ(root != nullptr, c.loads);
        // A refused layout has no tree to count, so the `children` value of those cases is never
        // read.
        if (root) {
            EXPECT_EQ(root->GetChildCount(), c.children);
        }
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
    }
}

// A damaged font inside a layout refuses the layout, and the failure and the log name the
// font's own file beside the layout's.
TEST(Layout, ADamagedFontIsNamedByItsOwnFile)
{
    test::TempFolder folder;
    DataRoot data(folder.Native());
    folder.MakeFolder("fonts");
    // The length is given because the bytes contain zeros: "fff", the version and three zeros make
    // 7, while a string built from the bare literal would end at the first zero, after 4.
    folder.Write("fonts/header.fff", std::string("fff\x09\0\0\0", 7));   // version 9
    folder.Write("fonts/ends.fff", std::string("fff\x01\0", 5));
    // `file` and `named` differ where a readable description leads to another file: good.xml
    // parses, but its charset points at header.fff, so that is the name expected.
    struct Case {
        const char* name;
        const char* file;   // the font named by the layout
        const char* text;   // what the font's description holds, when it is one
        const char* named;  // the file the failure names
    } cases[] = {
        {"a description that is no XML", "fonts\\desc.xml", "<font><charset src=", "fonts\\desc.xml"},
        {"a description of something else", "fonts\\other.xml", "<window/>", "fonts\\other.xml"},
        {"a glyph file's bad header", "fonts\\header.fff", nullptr, "fonts\\header.fff"},
        {"a glyph file that ends early", "fonts\\ends.fff", nullptr, "fonts\\ends.fff"},
        {"a description whose glyph file is bad", "fonts\\good.xml", "<font><charset src='header.fff'/></font>",
         "fonts\\header.fff"},
        {"a description's offset that does not parse", "fonts\\off.xml",
         "<font><charset src='header.fff' offset='(1,'/></font>", "fonts\\off.xml"},
        {"a description's glyph file missing", "fonts\\miss.xml", "<font><charset src='nothing.fff'/></font>",
         "fonts\\nothing.fff"},
        {"an empty description", "fonts\\empty.xml", "", "fonts\\empty.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Null text marks the glyph files already written above; the descriptions are written
        // here, just before the layout that uses them.
        if (c.text) {
            std::string native = c.file;
            // Only the name used for writing gets forward slashes. The layout and the expected
            // messages keep the backslashes of `c.file`.
            std::replace(native.begin(), native.end(), '\\', '/');
            folder.Write(native, std::string(c.text));
        }
        folder.Write("layout.xml", std::string("<GfxLabel id='1'><text><GfxText><font><Font fileName='") + c.file +
                                       "'/></font></GfxText></text></GfxLabel>");
        test::LogCapture log;
        std::u16string failure;
        EXPECT_EQ(LoadLayout(u"layout.xml", failure), nullptr);
        // Copying character by character narrows UTF-16 to bytes, which is enough for the ASCII
        // names searched for here.
        const std::string said = std::string(failure.begin(), failure.end());
        EXPECT_NE(said.find(c.named), std::string::npos) << said;
        EXPECT_NE(log.Text().find(c.named), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("layout.xml"), std::string::npos) << log.Text();
    }
}

TEST(Layout, NamesOutsideTheDataRootsAreRefused)
{
    test::TempFolder folder;
    folder.MakeFolder("data");
    // The file really exists one level above the data root, so the "..\\" name is refused although
    // there is something to find.
    folder.Write("outside.xml", std::string("<Window id='1'/>"));
    DataRoot data(folder.Native("data"));
    for (const char16_t* name : {u"..\\outside.xml", u"/tmp/outside.xml", u"c:\\outside.xml"}) {
        test::LogCapture log;
        EXPECT_EQ(LoadLayout(name), nullptr);
        EXPECT_FALSE(log.Text().empty());
    }
    test::LogCapture log;
    // A name inside the root with no file behind it also gives null, and the log has to say which
    // file it was.
    EXPECT_EQ(LoadLayout(u"missing.xml"), nullptr);
    EXPECT_NE(log.Text().find("missing.xml"), std::string::npos);
}

TEST(Layout, SavedTreesLoadBack)
{
    test::TempFolder folder;
    DataRoot data(folder.Native());
    x::H<Window> root(new Window);
    root->id = 5;
    root->name = u"saved";
    x::H<Window> child(new Window);
    child->id = 6;
    child->pos.SetOffset({3, 4});
    // Visibility is a control with an offset like the position, and an offset of 0 hides the
    // window. It has to survive the saving too.
    child->visible.SetOffset(0);
    root->AddChild(child.GetPtr());
    // The name is resolved against the working directory, so saving and loading meet in the same
    // temporary folder.
    root->SaveXml(u"saved.xml");
    x::H<Window> back = LoadLayout(u"saved.xml");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, u"saved");
    ASSERT_NE(back->FindChild(6), nullptr);
    EXPECT_EQ(back->FindChild(6)->GetPos(), (Window::V2{3, 4}));
    EXPECT_FALSE(back->FindChild(6)->IsVisible());
    // The first tree is still alive here, so this tells the loaded child's link to its new parent
    // from one to the old root.
    EXPECT_EQ(back->FindChild(6)->GetParent(), back.GetPtr());
}

} // namespace

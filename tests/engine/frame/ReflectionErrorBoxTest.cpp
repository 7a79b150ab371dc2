// A reflection error comes before any window: it reaches standard error at once and the
// "Reflection error" box as soon as the program has message boxes.
#include "base/xReflection.h"
#include "engine/frame/zoMessageBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps every box with its icon.
class RecordingBoxes : public pf::MessageBoxes {
public:
    struct Box {
        std::u16string caption, text;
        pf::MessageBoxIcon icon;
    };
    pf::MessageBoxAnswer Ask(const std::u16string& caption, const std::u16string& text, pf::MessageBoxButtons,
                             pf::MessageBoxIcon icon) override
    {
        boxes.push_back({caption, text, icon});
        return pf::MessageBoxAnswer::Ok;
    }
    std::vector<Box> boxes;
};

// Classes live as long as the registry that names them.
x::StdClass* Kept()
{
    static std::vector<x::H<x::Class>> kept;
    x::StdClass* cls = new x::StdClass;
    kept.push_back(cls);
    return cls;
}

TEST(ReflectionErrorBox, AConflictGoesToStandardErrorAtOnceAndToTheBoxOnceThereIsOne)
{
    ASSERT_EQ(x::ReflectionError, &x::LogReflectionError);
    zo::SetMessageBoxes(nullptr);
    Kept()->Register(u"TestBoxedTwice", nullptr);

    // Before the window layer: as in static initialisation, only standard error sees it.
    testing::internal::CaptureStderr();
    Kept()->Register(u"TestBoxedTwice", nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Reflection error: Class TestBoxedTwice already registered"),
              std::string::npos);

    RecordingBoxes boxes;
    zo::SetMessageBoxes(&boxes);
    ASSERT_EQ(boxes.boxes.size(), 1u) << "the waiting error is shown when the boxes come";
    EXPECT_EQ(boxes.boxes[0].caption, u"Reflection error");
    EXPECT_EQ(boxes.boxes[0].text, u"Class TestBoxedTwice already registered");
    EXPECT_EQ(boxes.boxes[0].icon, pf::MessageBoxIcon::Error);

    // From then on each error is boxed as it happens, and still written out.
    x::StdClass* early = Kept();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(early->CheckRegistered());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Reflection error: Register class first"), std::string::npos);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, u"Register class first");

    // Without boxes again, errors wait for the next ones; none is shown twice.
    zo::SetMessageBoxes(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(early->CheckRegistered());
    testing::internal::GetCapturedStderr();
    RecordingBoxes later;
    zo::SetMessageBoxes(&later);
    zo::SetMessageBoxes(nullptr);
    ASSERT_EQ(later.boxes.size(), 1u);
    EXPECT_EQ(later.boxes[0].text, u"Register class first");
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

} // namespace

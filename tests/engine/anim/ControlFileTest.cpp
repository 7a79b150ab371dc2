/*
 * Checks how a control file becomes a matrix controller: which element decides the result, what is
 * logged, what is thrown and what the caller's handle holds afterwards. The base fixture makes the
 * data folder current and adds a pack for it, so names given to LoadControlFile are relative to
 * that folder.
 */
#include "DataFolderTest.h"

#include "base/xClassBuilder.h"
#include "engine/anim/zoAnimMatrixC.h"
#include "engine/anim/zoControlFile.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/ErrorText.h"
#include "tests/support/LogCapture.h"
#include "tests/support/XmlLint.h"

#include <string>

namespace {

class ControlFile : public animtest::DataFolderTest {
protected:
    static x::Matrix4x4 Translation(float x, float y, float z)
    {
        x::Matrix4x4 m;
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
        return m;
    }
    // The search resumes one character past the last match's start, so overlapping matches count
    // too: "aa" occurs twice in "aaa".
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t count = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++count;
        return count;
    }
};

TEST_F(ControlFile, FixturesAreWellFormed)
{
    for (const char* name : {"matrix_then_unknown.xml", "last_wins.xml", "other_root.xml", "bad_matrix.xml"}) {
        SCOPED_TRACE(name);
        // Even bad_matrix.xml is well-formed XML, so its failure further down comes from its
        // content and not from broken markup.
        EXPECT_EQ(test::RunXmlLint("--noout", DataPath(std::string("control/") + name)), 0);
    }
}

TEST_F(ControlFile, AnUnknownElementEndsTheReading)
{
    test::LogCapture log;
    x::H<zo::BaseMatrixC> controller;
    zo::LoadControlFile(u"control\\matrix_then_unknown.xml", controller);
    ASSERT_TRUE(controller);
    auto* matrix = x::DynamicCast<zo::MatrixC>(controller.GetPtr());
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(x::DynamicCast<zo::AnimMatrixC>(controller.GetPtr()), nullptr);
    EXPECT_EQ(matrix->GetMatrix(), Translation(5, 6, 7));
    EXPECT_EQ(Count(log.Text(), "unknown tag"), 1u) << log.Text();
    EXPECT_NE(log.Text().find("'spline' : unknown tag"), std::string::npos) << log.Text();
}

TEST_F(ControlFile, TheLastValidControllerWins)
{
    // The handle starts out filled, so this also shows that a load replaces a controller already
    // held.
    x::H<zo::BaseMatrixC> controller(new zo::BaseMatrixC);
    zo::LoadControlFile(u"control\\last_wins.xml", controller);
    auto* animated = x::DynamicCast<zo::AnimMatrixC>(controller.GetPtr());
    ASSERT_NE(animated, nullptr);
    EXPECT_EQ(animated->GetElement(0).GetOffset(), 2);
    EXPECT_EQ(animated->GetElement(15).GetOffset(), 1);
    // Element 12 is row 3, column 0: 3 * 4 + 0.
    EXPECT_EQ(animated->GetElement(12).GetAnims().size(), 1u);
}

TEST_F(ControlFile, AnotherRootIsReportedAndStillRead)
{
    test::LogCapture log;
    x::H<zo::BaseMatrixC> controller;
    zo::LoadControlFile(u"control/other_root.xml", controller);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->GetMatrix(), Translation(8, 9, 10));
    EXPECT_NE(log.Text().find("'control' tag expected"), std::string::npos) << log.Text();
}

TEST_F(ControlFile, FileErrorsAreThrownAndTheHandleKept)
{
    struct Case {
        const char16_t* name;
        const char* error;
    } cases[] = {
        {u"control\\bad_matrix.xml", "error"},
        {u"control\\missing.xml", "Failed to open file"},
        {u"..\\data\\control\\last_wins.xml", "Failed to open file"},
        {u"/etc/hostname", "Failed to open file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.name));
        x::H<zo::BaseMatrixC> kept(new zo::MatrixC);
        const std::string error =
            pf::Utf16ToUtf8(test::ErrorText([&] { zo::LoadControlFile(c.name, kept); }));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The throw must leave the earlier MatrixC in the handle.
        EXPECT_TRUE(x::DynamicCast<zo::MatrixC>(kept.GetPtr()));
    }
    test::LogCapture log;
    x::H<zo::BaseMatrixC> refused;
    // The error text is dropped here; catching it lets the test go on to the log and the handle,
    // which started empty and must stay so.
    test::ErrorText([&] { zo::LoadControlFile(u"..\\anim\\data\\control\\last_wins.xml", refused); });
    EXPECT_NE(log.Text().find("Refused file name outside the data folders"), std::string::npos) << log.Text();
    EXPECT_FALSE(refused);
}

} // namespace

/*
 * Walks the DirectDraw path a caller takes: Open() loads the library, looks up the entry point and
 * creates the object, then the tests ask it for GetCaps. A RecordingDirectDrawScope puts a script
 * behind those calls while it is alive; the last test has no scope and reaches the system backend.
 * The script stays shared with the scope, so an entry added to its failures affects the next call.
 * Objects are released by hand.
 */
#include "platform/gfx/pfDirectDraw.h"
#include "platform/gfx/pfGfxRecording.h"

#include <gtest/gtest.h>

#include <cerrno>

// The DirectDraw stand-in: the library, its entry point and the capability records, as
// the recording backend scripts them and as the system backend answers without a context.
namespace {

using namespace pf;

struct Opened {
    ddraw::Library library;
    ddraw::IDirectDraw7* draw = nullptr;
    // E_FAIL stands until create() answers, so an early return from Open() for a missing library
    // or entry point cannot pass for DD_OK.
    HResult result = E_FAIL;
};

Opened Open()
{
    Opened o;
    int32_t code = 0;
    if (!ddraw::LoadLibrary(u"ddraw.dll", o.library, code))
        return o;
    ddraw::CreateFunc create = ddraw::GetProcAddress(o.library, "DirectDrawCreateEx");
    if (!create)
        return o;
    void* object = nullptr;
    o.result = create(nullptr, &object, ddraw::IID_IDirectDraw7, nullptr);
    o.draw = static_cast<ddraw::IDirectDraw7*>(object);
    return o;
}

TEST(DirectDraw, TheRecordingBackendAnswersTheScriptedMemory)
{
    auto script = MakeDefaultRecordingScript();
    script->videoMemoryTotal = 256u << 20;
    script->videoMemoryFree = 100u << 20;
    RecordingDirectDrawScope scope(script);
    Opened o = Open();
    ASSERT_EQ(o.result, ddraw::DD_OK);
    ddraw::DDCAPS driver, emulation;
    // The caller states the record's size before the call: 380 is accepted here, while the 100
    // further down is refused.
    driver.dwSize = emulation.dwSize = 380;
    ASSERT_EQ(o.draw->GetCaps(&driver, &emulation), ddraw::DD_OK);
    EXPECT_EQ(driver.dwVidMemTotal, 256u << 20);
    EXPECT_EQ(driver.dwVidMemFree, 100u << 20);
    EXPECT_EQ(emulation.dwVidMemTotal, 0u);

    // A record of another size is refused, and a scripted failure answers in place.
    ddraw::DDCAPS small;
    small.dwSize = 100;
    EXPECT_EQ(o.draw->GetCaps(&small, nullptr), ddraw::DDERR_INVALIDPARAMS);
    script->failures["GetCaps"] = E_OUTOFMEMORY;
    EXPECT_EQ(o.draw->GetCaps(&driver, nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(o.draw->Release(), 0u);
    EXPECT_EQ(script->Calls("DirectDrawCreateEx").size(), 1u);

    script->failures["DirectDrawCreateEx"] = ddraw::DDERR_NODIRECTDRAWHW;
    Opened failed = Open();
    EXPECT_EQ(failed.result, ddraw::DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(failed.draw, nullptr);
}

TEST(DirectDraw, AMissingLibraryOrEntryIsReported)
{
    auto script = MakeDefaultRecordingScript();
    {
        script->directDrawMissing = true;
        RecordingDirectDrawScope scope(script);
        ddraw::Library library;
        int32_t code = 0;
        EXPECT_FALSE(ddraw::LoadLibrary(u"ddraw.dll", library, code));
        EXPECT_EQ(code, ENOENT);
    }
    {
        script->directDrawMissing = false;
        script->directDrawEntryMissing = true;
        RecordingDirectDrawScope scope(script);
        ddraw::Library library;
        int32_t code = 0;
        ASSERT_TRUE(ddraw::LoadLibrary(u"ddraw.dll", library, code));
        // Cleared first, so a nonzero errno afterwards must come from the failed look-up.
        errno = 0;
        EXPECT_EQ(ddraw::GetProcAddress(library, "DirectDrawCreateEx"), nullptr);
        EXPECT_NE(errno, 0);
    }
}

TEST(DirectDraw, TheSystemBackendWithoutAContextHasNoMemoryFigures)
{
    Opened o = Open();
    ASSERT_EQ(o.result, ddraw::DD_OK);
    ddraw::DDCAPS driver;
    driver.dwSize = 380;
    // Seeded with 7, so that the zeros expected below prove GetCaps wrote both fields.
    driver.dwVidMemTotal = driver.dwVidMemFree = 7;
    ASSERT_EQ(o.draw->GetCaps(&driver, nullptr), ddraw::DD_OK);
    EXPECT_EQ(driver.dwVidMemTotal, 0u);
    EXPECT_EQ(driver.dwVidMemFree, 0u);
    EXPECT_EQ(o.draw->Release(), 0u);
    void* object = nullptr;
    EXPECT_EQ(ddraw::CreateSystemDirectDraw(nullptr, &object, GUID{}, nullptr), E_NOINTERFACE);
}

} // namespace

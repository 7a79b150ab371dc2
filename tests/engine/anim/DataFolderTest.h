/*
 * Runs a test inside the suite's data folder with a pack manager of its own. SetUp saves the
 * current folder before leaving it, and TearDown drops the manager and goes back; both are
 * process-wide state.
 */
#pragma once
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "platform/os/pfFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace animtest {

// The fixture folder of this suite as the program's data folder, found through the packs.
class DataFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* source = std::getenv("VK_SOURCE_DIR");
        // Checked before DataPath is called, because building a std::string from a null pointer is
        // undefined.
        ASSERT_NE(source, nullptr);
        pf::GetCurrentFolder(previous_);
        ASSERT_EQ(pf::SetCurrentFolder(DataPath()), 0);
        x::g_PackManager = new x::PackManager;
        x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    }
    void TearDown() override
    {
        x::g_PackManager.Reset();
        pf::SetCurrentFolder(previous_);
    }
    static std::string DataPath(const std::string& name = {})
    {
        return std::string(std::getenv("VK_SOURCE_DIR")) + "/tests/engine/anim/data/" + name;
    }

private:
    std::string previous_;
};

} // namespace animtest

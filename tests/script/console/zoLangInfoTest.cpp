/*
 * Builds a language folder on disk and another inside an archive, and checks that the language
 * list merges the subfolders of both. Load reads through the global pack manager, which therefore
 * has to hold both packs first.
 */
#include "base/xDFFPack.h"
#include "base/xPackFolder.h"
#include "base/xPackManager.h"
#include "script/console/zoLangInfo.h"
#include "tests/base/xPackTestSupport.h"
#include "tests/script/ScriptTestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsoleLangInfo, LanguagesAreTheFoldersOfDiskAndArchivesAlike)
{
    test::InTempFolder dir;
    dir.MakeFolder("language");
    dir.MakeFolder("language/polski");
    dir.MakeFolder("language/english");
    dir.Write("language/list.txt", std::string("not a language"));
    test::DffBuilder archive;
    archive.File(u"language\\russian\\font.xml", "<font/>");
    archive.File(u"language\\english\\texts.xml", "<texts/>");
    archive.File(u"language\\readme.txt", "files are no languages");
    dir.Write("data.dff", archive.Build());
    x::g_PackManager = new x::PackManager;
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::Win32Pack));
    x::g_PackManager->AddPack(x::H<x::Pack>(new x::DFFPack(u"data.dff")));

    x::H<zo::LangInfo> languages = new zo::LangInfo;
    languages->Load(u"language\\");
    // The manager is released before the checks, so the names must come from what Load stored.
    x::g_PackManager.Reset();

    // "english" is in both packs but counts once, the two text files do not count, and the names
    // come out sorted.
    ASSERT_EQ(languages->GetCount(), 3);
    EXPECT_EQ(test::Narrow(languages->GetName(0)), "english");
    EXPECT_EQ(test::Narrow(languages->GetName(1)), "polski");
    EXPECT_EQ(test::Narrow(languages->GetName(2)), "russian");
    EXPECT_EQ(languages->GetCurrent(), 0);
    EXPECT_EQ(test::Narrow(languages->GetLanguageFolder()), "language\\english\\");
    EXPECT_TRUE(languages->SetCurrent(2));
    // After Lock even a valid index is refused and the choice stays at 2.
    languages->Lock();
    EXPECT_FALSE(languages->SetCurrent(1));
    EXPECT_EQ(languages->GetCurrent(), 2);
    EXPECT_EQ(test::Narrow(languages->GetName(-1)), "Unknown");
}

} // namespace

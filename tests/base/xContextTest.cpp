/*
 * Checks that the state of services passes from one program run to the next through a settings
 * file. A ContextPtr creates its service on first use and hands its state to the ContextManager
 * when it lets go; the manager loads the file before and writes it afterwards. That order matters:
 * pointers have to end before Save for their values to reach the file. The manager is one instance
 * for the whole process, so each test loads its own path first.
 */
#include "base/xClassBuilder.h"
#include "base/xContext.h"
#include "base/xObjectManager.h"
#include "base/xml/xXmlDocument.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnreadablePaths.h"
#include "tests/support/XmlLint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <string>
#include <vector>

namespace {

// Two reflected services, as the renderer and the effect manager are.
class Renderer : public x::ManipulatedSingleton<Renderer> {
public:
    // The initial values are what a service shows when nothing usable is stored for it.
    float gamma = 1.0f;
    int32_t quality = 2;
    // Static because the object is already gone when a test reads how often it was released.
    static inline int created = 0, releasing = 0;
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"CtxRenderer", &x::NewObject<Renderer>);
        cls.AddPublicProperty(u"Gamma", &Renderer::gamma);
        cls.AddPublicProperty(u"Quality", &Renderer::quality);
    }
    void OnCreated() override { ++created; }
    void OnReleasing() override { ++releasing; }
};

class Effects : public x::ManipulatedSingleton<Effects> {
public:
    std::u16string folder = u"effects";
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"CtxEffects", &x::NewObject<Effects>);
        cls.AddPublicProperty(u"Folder", &Effects::folder);
    }
};

// A plain service keeps nothing in the settings file.
class Music : public x::Context {
public:
    // Counts live instances, which shows the moment a pointer creates or drops its service.
    static inline int alive = 0;
    Music() { ++alive; }
    ~Music() override { --alive; }
};

std::string Read(const test::TempFolder& folder, const std::string& name)
{
    const std::vector<uint8_t> bytes = folder.Read(name);
    std::u16string text;
    // The saved file is UTF-16 with the low byte first, so 3C 00 becomes '<'. Reading starts at 2
    // to skip the byte order mark, and a file shorter than that gives empty text.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    return pf::Utf16ToUtf8(text);
}

class Contexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = folder.Path(u"settings.xml");
        // The counters outlive a test, so they start from zero in each.
        Renderer::created = Renderer::releasing = 0;
    }

    // One run of the program: load the file, let the body use its services (their
    // pointers store them as they go), and write the file as the exit does. The
    // process-wide pointers (the object manager's) stay: ReleaseAll is for the exit.
    template <class F>
    void Run(F body)
    {
        x::ContextManager& manager = x::ContextManager::Instance();
        manager.Load(settings);
        body();
        // By now the pointers local to the body are destroyed and their services stored.
        manager.Save();
        EXPECT_EQ(test::RunXmlLint("--noout", folder.Native("settings.xml")), 0);
    }

    test::TempFolder folder;
    test::LogCapture log;
    std::u16string settings;
};

TEST_F(Contexts, FirstRunStartsFromConstructorsAndWritesWhatWasUsed)
{
    Run([&] {
        x::ContextPtr<Renderer> renderer;
        // The first access creates the service, and later ones get the same object.
        EXPECT_EQ(renderer->gamma, 1.0f);
        EXPECT_EQ(Renderer::created, 1);
        EXPECT_EQ(renderer.Get(), renderer.Get());
    });
    EXPECT_EQ(Renderer::releasing, 1);
    // The effects were not used and so are absent. The outer element names the service, the inner
    // one the class of the object stored for it.
    EXPECT_EQ(Read(folder, "settings.xml"),
              "<ContextSettingsStorage >\n"
              "    <Contexts >\n"
              "        <CtxRenderer >\n"
              "            <CtxRenderer Gamma=\"1.000000\" Quality=\"2\" __RefID=\"1\" />\n"
              "        </CtxRenderer>\n"
              "    </Contexts>\n"
              "</ContextSettingsStorage>\n");
    EXPECT_EQ(test::RunXmlLint("--noout", folder.Native("settings.xml")), 0);
    // A file that does not exist yet is logged as a failed load, but the run goes on and writes
    // it.
    EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(), u"^1Failed To Load " + settings), log.Lines().end());
}

TEST_F(Contexts, ChangedServiceStartsTheNextRunChanged)
{
    Run([&] {
        x::ContextPtr<Renderer> renderer;
        renderer->gamma = 2.2f;
        x::ContextPtr<Effects> effects;
        effects->folder = u"fx";
    });
    Run([&] {
        x::ContextPtr<Renderer> renderer;
        // The value passes through text with six decimals, and 2.200000 reads back as the same
        // float.
        EXPECT_EQ(renderer->gamma, 2.2f);
        EXPECT_EQ(renderer->quality, 2);
        // The file holds two services, yet one is counted: stored effects are not created until
        // something asks for them.
        EXPECT_EQ(x::ContextManager::Instance().GetStorage()->contexts.size(), 1u);
    });
    // The effects were not used in the second run: their stored state survives.
    Run([&] {
        x::ContextPtr<Effects> effects;
        EXPECT_EQ(effects->folder, u"fx");
    });
}

TEST_F(Contexts, LaterStoredElementOfOneNameWins)
{
    // Hand-written files are 8-bit text while saved ones are UTF-16, so Load has to take both.
    folder.Write("settings.xml", std::string(
        "<ContextSettingsStorage><Contexts>"
        "<CtxRenderer><CtxRenderer Gamma='3'/></CtxRenderer>"
        "<CtxRenderer><CtxRenderer Gamma='4'/></CtxRenderer>"
        "<CtxEffects><NoSuchClass/></CtxEffects>"
        "</Contexts></ContextSettingsStorage>"));
    Run([&] {
        x::ContextPtr<Renderer> renderer;
        // Both elements are valid, so 4 instead of 3 shows that the later one replaced the
        // earlier.
        EXPECT_EQ(renderer->gamma, 4.0f);
        x::ContextPtr<Effects> effects;   // an unknown stored class: constructor values
        EXPECT_EQ(effects->folder, u"effects");
    });
    EXPECT_NE(Read(folder, "settings.xml").find("<CtxEffects Folder=\"effects\""), std::string::npos);
}

TEST_F(Contexts, UnreadableFileIsKeptAsBackupBeforeItIsWrittenAnew)
{
    // The Contexts part is sound, but the unknown element beside it makes the whole load fail, so
    // the stored folder is not taken over either.
    const std::string broken =
        "<ContextSettingsStorage><Contexts><CtxEffects><CtxEffects Folder='mine'/></CtxEffects></Contexts>"
        "<Stray/></ContextSettingsStorage>";
    folder.Write("settings.xml", broken);
    Run([&] {
        EXPECT_EQ(x::ContextManager::Instance().GetStorage()->stored.size(), 0u);   // loaded as empty
        x::ContextPtr<Renderer> renderer;
        renderer->quality = 5;
    });
    EXPECT_NE(Read(folder, "settings.xml").find("Quality=\"5\""), std::string::npos);
    const std::vector<uint8_t> backup = folder.Read("settings.xml.bak");
    // The backup is compared as raw bytes: it has to be the player's file itself, not a rewritten
    // form of it.
    EXPECT_EQ(std::string(backup.begin(), backup.end()), broken);
    EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(), u"^1Failed To Load " + settings), log.Lines().end());
}

TEST_F(Contexts, AFileThatIsNoSettingsIsKeptAsBackupToo)
{
    std::string noise(4096, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    noise[0] = 'R';   // random bytes, not starting an element
    const std::pair<const char*, std::string> cases[] = {
        {"random bytes", noise},
        {"plain text", "these are not the settings"},
        {"another document", "<Something><Contexts/></Something>"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        // The backup of the case before is still in the folder, so the later cases also show that
        // a new backup replaces an older one.
        folder.Write("settings.xml", bytes);
        // Without this, lines of the case before could satisfy the searches below.
        log.Clear();
        Run([&] {
            x::ContextPtr<Renderer> renderer;
            renderer->quality = 7;
        });
        EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(), u"^1" + settings + u" does not hold the settings"),
                  log.Lines().end());
        EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(), u"^1Failed To Load " + settings), log.Lines().end());
        const std::vector<uint8_t> backup = folder.Read("settings.xml.bak");
        EXPECT_EQ(std::string(backup.begin(), backup.end()), bytes);
        EXPECT_NE(Read(folder, "settings.xml").find("Quality=\"7\""), std::string::npos);
    }
}

TEST_F(Contexts, AFileThatCannotBeReadIsNeverWrittenOver)
{
    const std::string path = folder.Native("settings.xml");
    for (const test::UnreadablePath& u : test::UnreadablePaths(folder.Native())) {
        SCOPED_TRACE(u.what);
        // Clears what the case before left, so that the next one can be made at the same path.
        test::RemovePath(path);
        u.make(path);
        // Looks at the entry itself and does not follow a link, so a link replaced by a plain file
        // would be noticed.
        const auto kind = std::filesystem::symlink_status(path).type();
        log.Clear();
        // Run is not used here because it expects a readable, well-formed file at the end.
        x::ContextManager& manager = x::ContextManager::Instance();
        EXPECT_FALSE(manager.Load(settings));
        {
            // The scope ends before Save, so there is a changed service to write and the failed
            // read is what holds it back.
            x::ContextPtr<Renderer> renderer;
            renderer->quality = 7;
        }
        manager.Save();
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind) << "what the player had stays";
        // Unlike a file with bad content, one that cannot be read is not copied aside either.
        EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
        const std::string text = log.Text();
        EXPECT_NE(text.find("^1Failed To Load " + path + ": "), std::string::npos) << text;
        EXPECT_NE(text.find("^1Failed To Save " + path + ": it could not be read"), std::string::npos) << text;
    }
    // With the entry gone the path is merely absent, which does not bar saving as a failed read
    // does.
    test::RemovePath(path);
    // Once the player's file reads again, it is saved again.
    Run([&] {
        x::ContextPtr<Renderer> renderer;
        renderer->quality = 9;
    });
    EXPECT_NE(Read(folder, "settings.xml").find("Quality=\"9\""), std::string::npos);
}

TEST_F(Contexts, BadStoredValueLetsTheServiceStartFresh)
{
    // The word is no number for Gamma, so the stored object is given up and the service keeps its
    // constructor values, which the save then writes.
    folder.Write("settings.xml", std::string(
        "<ContextSettingsStorage><Contexts><CtxRenderer><CtxRenderer Gamma='warm'/></CtxRenderer>"
        "</Contexts></ContextSettingsStorage>"));
    Run([&] {
        x::ContextPtr<Renderer> renderer;
        EXPECT_EQ(renderer->gamma, 1.0f);
    });
    EXPECT_NE(Read(folder, "settings.xml").find("Gamma=\"1.000000\""), std::string::npos);
}

TEST_F(Contexts, PlainServicesAndReleasedPointers)
{
    x::ContextManager::Instance().Load(settings);
    {
        x::ContextPtr<Music> music;
        EXPECT_EQ(Music::alive, 0);   // nothing until first use
        EXPECT_NE(music.Get(), nullptr);
        EXPECT_EQ(Music::alive, 1);
        music.Release();
        EXPECT_EQ(Music::alive, 0);
        EXPECT_EQ(music.Get(), nullptr);   // released once, never created again
    }
    // With false as second argument the pointer does not create a service on use, so Get answers
    // null.
    x::ContextPtr<Music> lazy(nullptr, false);
    EXPECT_EQ(lazy.Get(), nullptr);
    EXPECT_EQ(Music::alive, 0);
}

// The process-wide pointer of a service, as a module keeps it.
x::ContextPtr<Renderer> gRenderer;

void UseAndExit(const std::u16string& settings)
{
    x::ContextManager::Instance().Load(settings);
    gRenderer->quality = 9;
    std::exit(0);   // the manager stores every live service and writes the file
}

TEST_F(Contexts, ExitStoresTheLiveServicesAndWritesTheFile)
{
    // The exit happens in a child process, so this process and its manager go on. The file is the
    // one trace the child leaves.
    EXPECT_EXIT(UseAndExit(settings), ::testing::ExitedWithCode(0), "");
    EXPECT_NE(Read(folder, "settings.xml").find("Quality=\"9\""), std::string::npos);
}

TEST_F(Contexts, SaveFailureIsLogged)
{
    x::ContextManager& manager = x::ContextManager::Instance();
    // The folder of this path does not exist, so the file can be neither loaded nor created.
    manager.Load(folder.Path(u"missing/settings.xml"));
    // Drops the line about the failed load, so the last line has to come from Save.
    log.Clear();
    manager.Save();
    EXPECT_EQ(log.Lines().back(), u"^1Failed To Save " + folder.Path(u"missing/settings.xml"));
}

TEST_F(Contexts, StoreIsRegisteredUnderTheSettingsFile)
{
    x::ContextManager& manager = x::ContextManager::Instance();
    manager.Load(settings);
    EXPECT_EQ(x::ObjectManager::Instance()->GetFileName(manager.GetStorage()), settings);
    x::xml::Tag tag;
    // No service was used, yet the Contexts element is still written, as the one child of the
    // store.
    manager.GetStorage()->SaveToTag(tag);
    EXPECT_EQ(tag.name, u"ContextSettingsStorage");
    ASSERT_EQ(tag.children.size(), 1u);
    EXPECT_EQ(tag.children[0]->name, u"Contexts");
    // Contexts are held by handle, so the property brings a generated Add method with it.
    EXPECT_NE(x::ContextSettingsStorage::GetStaticClass()->FindMethod(u"AddContexts"), nullptr);
}

} // namespace

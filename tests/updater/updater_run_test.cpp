// Whole runs of the updater in this process, against a real FTP server on 127.0.0.1:
// splash (SDL's offscreen driver), worker, questions, downloads, client start.
#include "updater/updater_program.h"

#include "platform/os/pfUtf8.h"
#include "tests/support/FtpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/UpdaterInstall.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

namespace {

using namespace updater;

namespace fs = std::filesystem;
using pf::MessageBoxAnswer;

// The client's whole argument list after a run that ended with everything current, whether or not
// anything had to be downloaded. Tests compare complete lists, so an extra argument fails them
// too.
const std::vector<std::string> kUpToDate = {"/__up2date__"};
const std::vector<std::string> kNoArguments = {};

// Builds repeatable test bytes from index and seed. The i * 31 part alone repeats every 256 bytes;
// the i >> 9 part shifts the pattern by one for each 512-byte block, so a block that is lost,
// doubled or misplaced changes the content. With seed 1, byte 0 is 7 and byte 512 is 8.
std::string Content(size_t size, int seed)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed) * 7 + (i >> 9)) & 0xFF);
    return text;
}

// Gives each test an installation folder, a server folder and a list under construction. A test
// usually calls Publish for its files, then PublishList, prepares the installation, calls
// StartServer and then Run, and at the end checks the questions in asked_, the state in flags_,
// the files on disk and the log. The order matters: the list must be on the server before Run
// reads it, and the settings file can only be written once the server has a port.
class UpdaterRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any run opens the splash window; the last argument replaces a driver already
        // chosen in the environment, so the tests need no display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The same path that Run passes as clientPath. Tests of a client that cannot start have to
        // remove this file again.
        test::WriteStandInClient(install() / "velkin");
    }

    fs::path install() const { return std::filesystem::path(install_.Native()); }
    // The folder name must match the last argument of WriteServerSettings, or the updater would
    // look beside the published files.
    fs::path published() const { return std::filesystem::path(serverRoot_.Native()) / "updates"; }

    // Starts the server on serverRoot_ and points the installation's settings at its port. A
    // failed ASSERT leaves only this function, not the calling test, and then no settings are
    // written.
    void StartServer(test::FtpServerOptions options = {})
    {
        server_ = std::make_unique<test::FtpServer>(std::filesystem::path(serverRoot_.Native()), options);
        ASSERT_TRUE(server_->Running()) << server_->Error();
        test::WriteServerSettings(install() / "updateserver.xml", "ftp://127.0.0.1:" + std::to_string(server_->Port()),
                                  server_->Options().user, server_->Options().password, "updates");
    }

    // A file on the server and in its list.
    void Publish(const std::u16string& path, const std::string& content)
    {
        // File and list entry come from the same content, so they agree. Tests that need a
        // mismatch or a missing file call WriteBytes or list_.Add on their own instead.
        test::WriteBytes(test::Below(published() / "data", path), content);
        list_.Add(path, content);
    }
    // Writes the list as it stands now; entries added later do not reach the server unless this is
    // called again.
    void PublishList() { test::WriteBytes(published() / "list.dat", list_.Bytes()); }

    // Runs the whole updater once in this process and returns its exit code. The answers are used
    // up in the order the questions come, so their number also states how many questions a test
    // expects. Neither flags_ nor asked_ is cleared here: a test that calls Run more than once
    // must reset what the earlier run left behind.
    int Run(std::vector<MessageBoxAnswer> answers, std::function<pf::WindowEvent(const UpdateFlags&)> inject = {},
            const std::string& caFile = {}, long stallTimeoutSeconds = 5)
    {
        // Makes the installation the current folder for the length of the run; the guard lives
        // until Run returns.
        test::CurrentFolder inside(install());
        pf::ScriptedMessageBoxes boxes(std::move(answers));
        UpdaterSetup setup;
        setup.ownFileName = u"quenlo";
        setup.clientPath = (install() / "velkin").u16string();
        setup.messageBoxes = &boxes;
        setup.ftpOptions.connectTimeoutSeconds = 5;
        setup.ftpOptions.stallTimeoutSeconds = stallTimeoutSeconds;
        setup.injectEvent = std::move(inject);
        setup.ftpOptions.caFile = caFile;
        const int rc = RunUpdater(setup, flags_);
        // Every question must carry the updater's caption; only the texts are kept, for the test
        // to compare in order.
        for (const pf::AskedMessageBox& box : boxes.Asked()) {
            EXPECT_EQ(box.caption, u"Snooker update manager");
            asked_.push_back(box.text);
        }
        return rc;
    }

    // Esc, once, as soon as the downloads are under way.
    std::function<pf::WindowEvent(const UpdateFlags&)> EscapeOnceUnderWay()
    {
        // The state lives in the lambda itself, hence mutable. It waits for progressTotal to rise
        // above 0, which the worker changes while the window loop polls, and then sends Escape a
        // single time, so one scripted answer to the cancel question is enough.
        return [pressed = false](const UpdateFlags& flags) mutable {
            if (pressed || flags.progressTotal.load() <= 0.0)
                return pf::WindowEvent::None;
            pressed = true;
            return pf::WindowEvent::Escape;
        };
    }

    // Judges by the log, because waiting for a client that should not start would prove nothing.
    // The log covers the whole test, so with several runs a start in an earlier one counts as
    // well.
    bool ClientStarted() const { return log_.Text().find("Starting ") != std::string::npos; }
    std::vector<std::string> ClientArguments()
    {
        std::vector<std::string> arguments;
        // Waits, since the client may not have written its arguments yet when the run returns. The
        // check matters for kNoArguments: an empty list by itself would not tell a client started
        // without arguments from one that never ran. It is an EXPECT because gtest's ASSERT macros
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(test::WaitForClientArguments(install(), arguments)) << "the stand-in client never ran";
        return arguments;
    }
    void ExpectNoLeftovers() { EXPECT_EQ(test::FilesNamedLike(install(), ".part-").size(), 0u); }

    // Members are destroyed in reverse order: the server stops before the folders it serves and
    // the installation go, and the log capture outlives them all.
    test::LogCapture log_;
    test::TempFolder install_;
    test::TempFolder serverRoot_;
    std::unique_ptr<test::FtpServer> server_;
    test::UpdateListBuilder list_;
    // Shared with the worker and the window loop during a run, and readable by the test
    // afterwards.
    UpdateFlags flags_;
    std::vector<std::u16string> asked_;
};

TEST_F(UpdaterRun, CurrentInstallationAsksNothing)
{
    // Both files match the list, so the run must get by without a single scripted answer.
    Publish(u"game.dat", "game data");
    Publish(u"textures\\felt.dds", Content(5000, 1));
    PublishList();
    test::WriteBytes(install() / "game.dat", "game data");
    test::WriteBytes(install() / "textures" / "felt.dds", Content(5000, 1));
    StartServer();

    // Esc before any download was agreed to is ignored.
    EXPECT_EQ(Run({}, [](const UpdateFlags&) { return pf::WindowEvent::Escape; }), 0);
    EXPECT_TRUE(asked_.empty());
    EXPECT_TRUE(flags_.updateSucceeded);
    // The bar ends full although nothing was downloaded.
    EXPECT_EQ(flags_.barPosition, 100);
    EXPECT_EQ(ClientArguments(), kUpToDate);
    // The run leaves the server's list in the installation, byte for byte.
    EXPECT_EQ(test::ReadBytes(install() / "list.dat"), test::ReadBytes(published() / "list.dat"));
}

TEST_F(UpdaterRun, StaleAndMissingFilesAreFetchedAndVerified)
{
    const std::string felt = Content(70000, 2);
    const std::string ball = Content(123457, 3);
    // Four cases in one run: a changed file, a missing one in folders that do not exist yet, a
    // missing one whose folder exists in another case, and an empty one.
    Publish(u"game.dat", "new game data");
    Publish(u"textures\\a\\felt.dds", felt);
    Publish(u"Sounds\\ball.wav", ball);
    Publish(u"empty.txt", "");
    PublishList();
    test::WriteBytes(install() / "game.dat", "old game data");
    test::WriteBytes(install() / "sounds" / "other.wav", "kept");   // an existing folder, other case
    test::WriteBytes(install() / "empty.txt", "");                  // empty files are always fetched
    StartServer();

    EXPECT_EQ(Run({MessageBoxAnswer::Yes}), 0);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], kUpdateQuestion);
    EXPECT_TRUE(flags_.updateSucceeded);
    EXPECT_EQ(test::ReadBytes(install() / "game.dat"), "new game data");
    EXPECT_EQ(test::ReadBytes(install() / "textures" / "a" / "felt.dds"), felt);
    // The list says Sounds, the disk has sounds: on a file system that tells case apart, the file
    // must land in the existing folder and not in a second one beside it.
    EXPECT_EQ(test::ReadBytes(install() / "sounds" / "ball.wav"), ball);
    EXPECT_TRUE(fs::exists(install() / "empty.txt"));
    // The total is a floating-point fraction, so it is compared with a small tolerance.
    EXPECT_NEAR(flags_.progressTotal.load(), 1.0, 1e-9);
    ExpectNoLeftovers();
    EXPECT_EQ(ClientArguments(), kUpToDate);
}

TEST_F(UpdaterRun, UpdatesOverTls)
{
    const std::string felt = Content(90000, 6);
    Publish(u"textures\\felt.dds", felt);
    PublishList();
    test::FtpServerOptions tls;
    tls.tls = true;
    tls.requireTls = true;   // a plain login or transfer would be refused
    StartServer(tls);

    // The test server's own CA file goes into the FTP options; the empty argument before it means
    // that no window events are injected.
    EXPECT_EQ(Run({MessageBoxAnswer::Yes}, {}, server_->CaFile()), 0);
    EXPECT_TRUE(flags_.updateSucceeded) << log_.Text();
    EXPECT_EQ(test::ReadBytes(install() / "textures" / "felt.dds"), felt);
    EXPECT_EQ(ClientArguments(), kUpToDate);
}

TEST_F(UpdaterRun, DeclinedUpdateStartsTheClientWithoutTheSwitch)
{
    Publish(u"game.dat", "new game data");
    PublishList();
    test::WriteBytes(install() / "game.dat", "old game data");
    StartServer();

    EXPECT_EQ(Run({MessageBoxAnswer::No}), 0);
    // Declining is not a failure: the offline question must not follow, and the client starts at
    // once, without the switch.
    EXPECT_EQ(asked_, std::vector<std::u16string>{kUpdateQuestion});
    EXPECT_EQ(test::ReadBytes(install() / "game.dat"), "old game data");
    EXPECT_FALSE(flags_.updateSucceeded);
    EXPECT_EQ(ClientArguments(), kNoArguments);
}

TEST_F(UpdaterRun, UnreachableServerOffersOfflinePlay)
{
    test::WriteServerSettings(install() / "updateserver.xml", "127.0.0.1:" + std::to_string(test::UnusedLoopbackPort()),
                              "player", "very-secret", "updates");
    EXPECT_EQ(Run({MessageBoxAnswer::Yes}), 0);
    EXPECT_EQ(asked_, std::vector<std::u16string>{kOfflineQuestion});
    EXPECT_EQ(ClientArguments(), kNoArguments);
    EXPECT_NE(log_.Text().find("Cannot connect to the update server '127.0.0.1:"), std::string::npos) << log_.Text();
    // The password from the settings must not turn up in the log, not even when the connection
    // fails.
    EXPECT_EQ(log_.Text().find("very-secret"), std::string::npos);
}

TEST_F(UpdaterRun, OfflinePlayRefusedStartsNothing)
{
    EXPECT_EQ(Run({MessageBoxAnswer::No}), 0);   // no settings at all: a default file is written
    EXPECT_EQ(asked_, std::vector<std::u16string>{kOfflineQuestion});
    EXPECT_TRUE(fs::exists(install() / "updateserver.xml"));
    EXPECT_FALSE(ClientStarted());
}

TEST_F(UpdaterRun, FileMissingOnTheServerFailsTheUpdate)
{
    Publish(u"a.txt", "first");
    // Listed but not on the server, and placed between two good files: b.txt arriving afterwards
    // shows that one failed file does not stop the rest.
    list_.Add(u"gone.txt", "never published");
    Publish(u"b.txt", "second");
    PublishList();
    StartServer();

    // The first Yes agrees to the update, the second to playing offline after it has failed. The
    // exit code stays 0, as the player got what was chosen.
    EXPECT_EQ(Run({MessageBoxAnswer::Yes, MessageBoxAnswer::Yes}), 0);
    EXPECT_EQ(asked_, (std::vector<std::u16string>{kUpdateQuestion, kOfflineQuestion}));
    EXPECT_EQ(test::ReadBytes(install() / "a.txt"), "first");
    EXPECT_EQ(test::ReadBytes(install() / "b.txt"), "second");
    EXPECT_FALSE(fs::exists(install() / "gone.txt"));
    EXPECT_NE(log_.Text().find("Cannot fetch 'gone.txt'"), std::string::npos) << log_.Text();
    ExpectNoLeftovers();
    EXPECT_EQ(ClientArguments(), kNoArguments);
}

TEST_F(UpdaterRun, DownloadsThatDoNotMatchAreNotKept)
{
    Publish(u"a.txt", "as listed");
    // "tampered" and "original" are both 8 bytes long, so the size agrees with the list and only
    // the checksum can tell them apart.
    test::WriteBytes(published() / "data" / "bad.txt", "tampered");
    list_.Add(u"bad.txt", "original");
    PublishList();
    test::WriteBytes(install() / "bad.txt", "old");
    StartServer();

    EXPECT_EQ(Run({MessageBoxAnswer::Yes, MessageBoxAnswer::No}), 0);
    EXPECT_EQ(test::ReadBytes(install() / "a.txt"), "as listed");
    // The old file survives a download that fails its check, so the new content must not replace
    // it before it has been verified.
    EXPECT_EQ(test::ReadBytes(install() / "bad.txt"), "old");
    EXPECT_NE(log_.Text().find("does not match its CRC"), std::string::npos) << log_.Text();
    EXPECT_FALSE(flags_.updateSucceeded);
    ExpectNoLeftovers();
}

TEST_F(UpdaterRun, SizesTheServerGetsWrongFailTheFile)
{
    // The file has 10 bytes and the server is made to report 7, then 15. Both a size that is too
    // small and one that is too large must fail the file.
    for (int64_t delta : {int64_t{-3}, int64_t{5}}) {
        SCOPED_TRACE(delta);
        test::TempFolder fresh;
        test::UpdateListBuilder list;
        list.Add(u"a.txt", "ten bytes!");
        test::WriteBytes(published() / "data" / "a.txt", "ten bytes!");
        test::WriteBytes(published() / "list.dat", list.Bytes());
        test::FtpServerOptions options;
        options.sizeDelta = delta;
        // Each round needs other options and so a server and port of its own; the settings are
        // written anew to match. The server is gone at the end of the round.
        test::FtpServer server(std::filesystem::path(serverRoot_.Native()), options);
        ASSERT_TRUE(server.Running()) << server.Error();
        test::WriteServerSettings(install() / "updateserver.xml", "127.0.0.1:" + std::to_string(server.Port()),
                                  options.user, options.password, "updates");
        // The run before left workerDone set and its questions in asked_; both belong to the
        // fixture and would spill into this round.
        flags_.workerDone = false;
        asked_.clear();
        EXPECT_EQ(Run({MessageBoxAnswer::Yes, MessageBoxAnswer::No}), 0);
        EXPECT_FALSE(flags_.updateSucceeded);
        EXPECT_FALSE(fs::exists(install() / "a.txt"));
        ExpectNoLeftovers();
    }
}

TEST_F(UpdaterRun, TraversalInTheListFailsBeforeAnythingIsWritten)
{
    Publish(u"a.txt", "fine");
    // The good entry comes first on purpose: a.txt must stay away as well, so the whole list has
    // to be checked before the first download and before the update question.
    list_.Add(u"..\\escaped.txt", "outside");
    test::WriteBytes(std::filesystem::path(serverRoot_.Native()) / "escaped.txt", "outside");
    PublishList();
    StartServer();

    EXPECT_EQ(Run({MessageBoxAnswer::No}), 0);
    EXPECT_EQ(asked_, std::vector<std::u16string>{kOfflineQuestion});
    EXPECT_FALSE(fs::exists(install() / "a.txt"));
    EXPECT_FALSE(fs::exists(install().parent_path() / "escaped.txt"));
    EXPECT_NE(log_.Text().find("unsafe path '..\\escaped.txt'"), std::string::npos) << log_.Text();
    EXPECT_FALSE(ClientStarted());
}

TEST_F(UpdaterRun, TruncatedListFailsTheUpdate)
{
    Publish(u"a.txt", "fine");
    Publish(u"b.txt", "cut off");
    std::vector<uint8_t> cut = list_.Bytes();
    // Three bytes less leave the record of a.txt whole and cut into that of b.txt, so the log
    // names record 2. The intact first record must not be used either.
    cut.resize(cut.size() - 3);
    test::WriteBytes(published() / "list.dat", cut);
    StartServer();

    EXPECT_EQ(Run({MessageBoxAnswer::Yes}), 0);
    EXPECT_EQ(asked_, std::vector<std::u16string>{kOfflineQuestion});
    EXPECT_FALSE(fs::exists(install() / "a.txt"));
    EXPECT_NE(log_.Text().find("record 2 is cut short"), std::string::npos) << log_.Text();
    EXPECT_EQ(ClientArguments(), kNoArguments);
}

TEST_F(UpdaterRun, NoListOnTheServerIsNoCurrentInstallation)
{
    // An old local list would call everything current; it must not be believed.
    test::WriteBytes(install() / "list.dat", test::UpdateListBuilder().Bytes());
    // The server answers and has a data folder but no list, which must count as a failure and not
    // as nothing to do.
    test::WriteBytes(published() / "data" / "a.txt", "x");
    StartServer();

    EXPECT_EQ(Run({MessageBoxAnswer::Yes}), 0);
    EXPECT_EQ(asked_, std::vector<std::u16string>{kOfflineQuestion});
    EXPECT_NE(log_.Text().find("has no list.dat"), std::string::npos) << log_.Text();
    EXPECT_EQ(ClientArguments(), kNoArguments);
}

TEST_F(UpdaterRun, SettingsOfAnotherClassFailTheUpdate)
{
    // Well-formed XML with a different root element. Missing settings are replaced by a default
    // file, but a file with foreign content must be left exactly as it was.
    const std::string foreign = "<NetParams address=\"127.0.0.1\"/>";
    test::WriteBytes(install() / "updateserver.xml", foreign);
    EXPECT_EQ(Run({MessageBoxAnswer::No}), 0);
    EXPECT_EQ(asked_, std::vector<std::u16string>{kOfflineQuestion});
    EXPECT_EQ(test::ReadBytes(install() / "updateserver.xml"), foreign);
    EXPECT_FALSE(ClientStarted());
}

TEST_F(UpdaterRun, CancelDuringALargeDownloadLeavesNothingHalfWritten)
{
    // 3 MiB at 1 MiB a second take about three seconds, which leaves time for Esc to arrive in the
    // middle.
    const std::string big = Content(3u << 20, 4);
    Publish(u"small.txt", "small");
    Publish(u"movies\\intro.bik", big);
    Publish(u"after.txt", "after");
    PublishList();
    test::WriteBytes(install() / "movies" / "intro.bik", "old movie");
    test::FtpServerOptions slow;
    slow.throttleBytesPerSecond = 1 << 20;
    StartServer(slow);

    // Esc once the big file is under way; the cancel question is answered Yes.
    EXPECT_EQ(Run({MessageBoxAnswer::Yes, MessageBoxAnswer::Yes}, EscapeOnceUnderWay()), 0);
    EXPECT_EQ(asked_, (std::vector<std::u16string>{kUpdateQuestion, kCancelQuestion}));
    EXPECT_TRUE(flags_.cancelRequested);
    EXPECT_TRUE(flags_.workerDone) << "the worker is joined before the run ends";
    // The old movie is still whole, so a download must not write into the installed file while it
    // is under way.
    EXPECT_EQ(test::ReadBytes(install() / "movies" / "intro.bik"), "old movie");
    // Listed after the big file, so its absence shows that the worker did not carry on with the
    // list after the cancel.
    EXPECT_FALSE(fs::exists(install() / "after.txt"));
    ExpectNoLeftovers();
    EXPECT_FALSE(ClientStarted());
}

TEST_F(UpdaterRun, CancelRefusedLetsTheDownloadGoOn)
{
    // Larger than what the throttled server sends in its first second, so the download
    // is still under way when Esc comes.
    const std::string movie = Content(2500000, 5);
    Publish(u"movies\\intro.bik", movie);
    PublishList();
    test::FtpServerOptions slow;
    slow.throttleBytesPerSecond = 1 << 20;
    StartServer(slow);

    // The No answers the cancel question. The same run must then finish the file and count as a
    // full success.
    EXPECT_EQ(Run({MessageBoxAnswer::Yes, MessageBoxAnswer::No}, EscapeOnceUnderWay()), 0);
    EXPECT_EQ(asked_, (std::vector<std::u16string>{kUpdateQuestion, kCancelQuestion}));
    EXPECT_TRUE(flags_.updateSucceeded);
    EXPECT_EQ(test::ReadBytes(install() / "movies" / "intro.bik"), movie);
    EXPECT_EQ(ClientArguments(), kUpToDate);
}

TEST_F(UpdaterRun, TheUpdaterReplacesItself)
{
    const std::string fresh = "#!/bin/sh\necho new updater\n";
    Publish(u"QUENLO", fresh);   // the name is compared without regard to case
    PublishList();
    // The running updater's own file, under the name that Run passes as ownFileName.
    test::WriteBytes(install() / "quenlo", "#!/bin/sh\necho old updater\n");
    chmod((install() / "quenlo").c_str(), 0755);
    StartServer();

    EXPECT_EQ(Run({MessageBoxAnswer::Yes}), 0);
    EXPECT_TRUE(flags_.updateSucceeded);
    EXPECT_EQ(test::ReadBytes(install() / "quenlo"), fresh);
    // No quenlo_new may stay beside the updater once the replacement is done.
    EXPECT_FALSE(fs::exists(install() / "quenlo_new"));
    // The new file must be executable, or the updater could not be started the next time.
    EXPECT_EQ(fs::status(install() / "quenlo").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(ClientArguments(), kUpToDate);
}

TEST_F(UpdaterRun, CancelWhileTheServerIsSilentEndsAtOnce)
{
    const std::string big = Content(3u << 20, 7);
    Publish(u"movies\\intro.bik", big);
    PublishList();
    test::WriteBytes(install() / "movies" / "intro.bik", "old movie");
    test::FtpServerOptions slow;
    slow.throttleBytesPerSecond = 1 << 20;
    StartServer(slow);

    // Once the download is under way the server hangs; Esc comes when what was on its
    // way has been read, and the cancel is confirmed at once.
    using Clock = std::chrono::steady_clock;
    // A time point equal to the default value means "not yet" for both.
    Clock::time_point frozen{}, confirmed{};
    // Polled during the run, it goes through three steps: it freezes the server as soon as there
    // is progress, sends nothing for 700 ms, and then notes the time and sends Escape once. After
    // that, confirmed is set and every further poll returns None.
    const auto inject = [&](const UpdateFlags& flags) {
        if (flags.progressTotal.load() <= 0.0 || confirmed != Clock::time_point{})
            return pf::WindowEvent::None;
        if (frozen == Clock::time_point{}) {
            server_->Freeze();
            frozen = Clock::now();
        }
        if (Clock::now() - frozen < std::chrono::milliseconds(700))
            return pf::WindowEvent::None;
        confirmed = Clock::now();
        return pf::WindowEvent::Escape;
    };
    // A stall time-out far longer than the wait allowed: only the cancel can end it.
    EXPECT_EQ(Run({MessageBoxAnswer::Yes, MessageBoxAnswer::Yes}, inject, {}, 60), 0);
    // Taken before the thaw, so that only the time the updater needed with a silent server is
    // measured.
    const auto took = Clock::now() - confirmed;
    // Comes before the ASSERT below, which may leave the test: the server must not stay frozen
    // then.
    server_->Thaw();
    // Had Escape never been sent, took would count from the clock's epoch and mean nothing.
    ASSERT_NE(confirmed, Clock::time_point{});
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(asked_, (std::vector<std::u16string>{kUpdateQuestion, kCancelQuestion}));
    EXPECT_EQ(test::ReadBytes(install() / "movies" / "intro.bik"), "old movie");
    ExpectNoLeftovers();
    EXPECT_FALSE(ClientStarted());
}

TEST_F(UpdaterRun, AskedToEndItStopsLikeAConfirmedCancel)
{
    // The window system's close request and a stop signal, each during a download.
    struct Case {
        const char* what;
        int signal;   // 0: the window's close request
        int exitCode;
    } cases[] = {
        {"window closed", 0, kExitClosed},
        {"SIGINT", SIGINT, kExitSignalBase + SIGINT},
    };
    const std::string big = Content(3u << 20, 8);
    Publish(u"movies\\intro.bik", big);
    PublishList();
    test::FtpServerOptions slow;
    slow.throttleBytesPerSecond = 1 << 20;
    StartServer(slow);
    // Both cases share the server and the published movie, but each needs fresh flags: a stop
    // request left over would end the second run early, and a progressTotal above 0 would make
    // inject act before any download has begun.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        flags_.workerDone = false;
        flags_.cancelRequested = false;
        flags_.stopRequested = false;
        flags_.stopSignal = 0;
        flags_.progressTotal = 0;
        asked_.clear();
        // Captures this because the flags handed in are const, while RequestStop has to change
        // them; flags_ is the object that Run gave to the updater.
        const auto inject = [this, &c, sent = false](const UpdateFlags& flags) mutable {
            if (sent || flags.progressTotal.load() <= 0.0)
                return pf::WindowEvent::None;
            sent = true;
            if (c.signal == 0)
                return pf::WindowEvent::Quit;
            // No event is returned for the signal, so the run must notice the stop through the
            // flags alone.
            RequestStop(flags_, c.signal);   // what the program's signal handler does
            return pf::WindowEvent::None;
        };
        // One answer only, for the update question: a stop from outside must not ask anything
        // more. The exit code tells the two causes apart.
        EXPECT_EQ(Run({MessageBoxAnswer::Yes}, inject), c.exitCode);
        EXPECT_EQ(asked_, std::vector<std::u16string>{kUpdateQuestion}) << "no cancel question, no offline question";
        EXPECT_FALSE(fs::exists(install() / "movies" / "intro.bik"));
        ExpectNoLeftovers();
        EXPECT_FALSE(ClientStarted());
    }
}

TEST_F(UpdaterRun, LeftoversOfAKilledRunAreRemoved)
{
    Publish(u"game.dat", "game data");
    PublishList();
    test::WriteBytes(install() / "game.dat", "game data");
    // The updater's own unfinished files, anywhere in the installation, go; look-alikes,
    // and anything reached through a link out of the installation, stay.
    const fs::path gone[] = {install() / "game.dat.part-Ab12Cd", install() / "textures" / "a" / "felt.dds.part-zzzzzz"};
    // Each misses the pattern in one way: too few characters after the dash, a character that is
    // neither letter nor digit, and no dot before "part".
    const fs::path kept[] = {install() / "notes.part-1", install() / "notes.part-abc!ef", install() / "part-abcdef"};
    for (const fs::path& file : gone)
        test::WriteBytes(file, "half");
    for (const fs::path& file : kept)
        test::WriteBytes(file, "mine");
    test::TempFolder outside;
    // The name fits the pattern exactly, so the file survives only if the search does not follow
    // the link.
    const fs::path foreign = fs::path(outside.Native()) / "other.bin.part-Ab12Cd";
    test::WriteBytes(foreign, "not ours");
    fs::create_directory_symlink(outside.Native(), install() / "linked");
    StartServer();

    // Nothing is out of date and nothing is asked, so the clean-up must not depend on an update
    // taking place.
    EXPECT_EQ(Run({}), 0);
    for (const fs::path& file : gone)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : kept)
        EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_EQ(ClientArguments(), kUpToDate);
}

TEST_F(UpdaterRun, NamesUpToTheFileSystemsLimitInstall)
{
    // 255 bytes is the limit of one name; the file beside it must fit too. The last
    // name is two-byte characters, so a cut in the middle of one would show.
    std::u16string accents;
    // 127 characters of two bytes each and the final x make 2 * 127 + 1 = 255 bytes.
    for (int i = 0; i < 127; ++i)
        accents += u'\u00E9';
    // The names take 244, 250, 255 and 255 bytes. A suffix such as .part-Ab12Cd adds 12, so even
    // the shortest would come to 256, one too many: the name of the unfinished file has to be
    // shortened.
    const std::u16string names[] = {std::u16string(240, u'a') + u".dat", std::u16string(246, u'b') + u".dat",
                                    std::u16string(251, u'c') + u".dat", accents + u"x"};
    for (const std::u16string& name : names)
        Publish(u"long\\" + name, "content of " + pf::Utf16ToUtf8(name).substr(0, 8));
    PublishList();
    StartServer();

    EXPECT_EQ(Run({MessageBoxAnswer::Yes}), 0);
    EXPECT_TRUE(flags_.updateSucceeded) << log_.Text();
    for (const std::u16string& name : names) {
        const std::string native = pf::Utf16ToUtf8(name);
        SCOPED_TRACE(native.size());
        EXPECT_EQ(test::ReadBytes(install() / "long" / native), "content of " + native.substr(0, 8));
    }
    ExpectNoLeftovers();
}

TEST_F(UpdaterRun, AClientThatCannotStartEndsTheRunWithAnError)
{
    Publish(u"game.dat", "game data");
    PublishList();
    test::WriteBytes(install() / "game.dat", "game data");
    // Takes away what SetUp wrote. Everything else is current, so the error can only come from
    // starting the client.
    fs::remove(install() / "velkin");
    StartServer();

    EXPECT_EQ(Run({}), kExitClientNotStarted);
    EXPECT_NE(log_.Text().find("The client cannot be started"), std::string::npos) << log_.Text();
}

} // namespace

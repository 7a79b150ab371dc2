/*
 * Sets a run up and records how it goes. The constructor gathers the command line, names the run
 * log in the per-user folder and publishes the object as the process's program; Start then logs
 * the command line and applies its words. Later failures go to the same log, through exceptions,
 * error reports and the lost-display handler, while ShowErrorBox speaks to the player. A named
 * lock and a raise request let a second start find the first and bring it forward. The free
 * functions and the display handler reach the program through the pointer that SetProgram sets.
 */
#include "engine/frame/zoProgram.h"

#include "base/xClock.h"
#include "base/xCommandLine.h"
#include "base/xCrashReport.h"
#include "base/xErrorTranslation.h"
#include "base/xFile.h"
#include "base/xFormat.h"
#include "base/xMiniDump.h"
#include "base/xPath.h"
#include "base/xStr.h"
#include "base/xSystem.h"
#include "base/xTimeText.h"
#include "engine/frame/zoFrameTime.h"
#include "engine/frame/zoMessageBoxes.h"
#include "platform/os/pfFiles.h"
#include "platform/os/pfPath.h"
#include "platform/os/pfProcess.h"
#include "platform/os/pfRegistry.h"
#include "platform/os/pfSingleInstance.h"
#include "platform/os/pfUserFolders.h"
#include "platform/os/pfUtf8.h"
#include "platform/window/pfDisplayLoss.h"
#include "script/console/zoVarTable.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace zo {

namespace {

// Holds the counted reference; the plain pointer beside it can be switched first, before a release
// runs the old program's destructor.
x::H<Program> programHandle;
Program* currentProgram = nullptr;
std::vector<std::u16string> programArguments;
FrameGates frameGates;

constexpr int32_t kRunLogLimit = 0xFFFFF;
constexpr uint32_t kKeptLogs = 10;
// How long a second start waits for the running one to answer.
constexpr int kRaiseAnswerMilliseconds = 2000;

// The format must take six integers with the date, from year down to second, and three without it.
// The C library counts years from 1900 and months from 0, hence the two additions.
std::u16string LocalStamp(const char16_t* format, bool withDate)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (withDate)
        return x::FormatString(format, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, local.tm_sec);
    return x::FormatString(format, local.tm_hour, local.tm_min, local.tm_sec);
}

std::u16string DateAndTime() { return x::GetDateText() + u" " + x::GetTimeText(); }

// The name part of a path in either separator.
std::u16string FilePart(const std::u16string& path)
{
    const size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// Keeps the trailing separator: /opt/game/run gives /opt/game/, and a bare name gives an empty
// text.
std::u16string FolderPart(const std::u16string& path)
{
    const size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1);
}

// A log named on the command line stays in the logs folder: a plain file name.
bool IsPlainFileName(const std::u16string& name)
{
    // "a.html" passes; "..", "sub/a.html" and "C:a.html" do not.
    return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"\\/:") == std::u16string::npos;
}

// Every destructor of the run would meet the dead connection: the process ends here.
[[noreturn]] void EndForLostDisplay()
{
    // The handler is installed before the constructor publishes the program, so there may be none
    // yet.
    if (currentProgram)
        currentProgram->EndRunForLostDisplay();
    _exit(pf::kDisplayLostExitCode);
}

} // namespace

Program* GetProgram() { return currentProgram; }

void ProgramLog(const std::u16string& text, bool withTime)
{
    if (currentProgram)
        currentProgram->Log(text, withTime);
}

void SetProgram(Program* program)
{
    // The old program is no longer the process's while its destructor runs.
    currentProgram = program;
    programHandle = program;
}

void SetProgramArguments(std::vector<std::u16string> arguments) { programArguments = std::move(arguments); }

FrameGates& GetFrameGates() { return frameGates; }

// The steps lean on one another: the data folder is found before the crash prefix and log paths
// are built from it, the log is named before the crash code gets it, and only then is the object
// published.
Program::Program(const std::u16string& name) : name_(name)
{
    // An interval of 0 measures each frame alone, while 0.7 averages the figure shown on screen.
    // The lowest rate of 0 lets that figure fall below 3.
    frameMeter.Init(0.0);
    rateMeter.Init(0.7);
    rateMeter.lowestRate = 0;

    x::ErrorTranslationGuard translation;
    // The command line is logged before the console environment starts: a word that
    // sets a secret must already be starred.
    RegisterSecretNames();
    pf::SetDisplayLostHandler(&EndForLostDisplay);

    // Inside a constructor this virtual call reaches Program's own version, not an override in a
    // derived class.
    const std::u16string appData = GetAppDataFolder();
    x::SetCrashPrefix(appData + u"crash");

    commandLine.clear();
    std::u16string executable = pf::GetExecutablePath();
    // The first word must exist even when the path is unknown: the folder step below and Start
    // take it as the path, and the switches are read from word 1.
    commandLine.push_back(executable.empty() ? u"velkin" : executable);
    commandLine.insert(commandLine.end(), programArguments.begin(), programArguments.end());
    // Only the machine's own store, which only root may write, can add start options.
    pf::RegistryValues values;
    if (pf::ReadRegistryKey(pf::RegistryRoot::LocalMachine, u"Software\\" + name_, values) == 0)
        if (const pf::RegistryValue* options = pf::FindRegistryValue(values, u"StartupOptions"))
            if (options->type != pf::RegistryType::Number) {
                // These words follow the typed ones and are applied after them, so when both name
                // a valid /log file, the stored one is the last to be set.
                std::vector<std::u16string> words;
                x::SplitCommandLine(words, options->text.c_str());
                for (std::u16string& word : words)
                    if (!word.empty())
                        commandLine.push_back(std::move(word));
            }

    // Failing to change the folder is not fatal; the run goes on.
    try {
        const std::u16string folder = FolderPart(commandLine.front());
        if (!folder.empty())
            x::file::SetCurDir(folder);
    } catch (const x::Exception&) {
    }

    try {
        x::file::CreateDir(appData + u"logs", false);
    } catch (const x::Exception&) {
        runLog << u"failed to create directory for logs";
    }
    // Runs before this run's log gets its name, so the pruning does not count that file.
    x::file::PruneFiles(appData + u"logs\\*.html", kKeptLogs);

    // Year first and zero padding make the names sort by time, as in "2031_04_07  09-05-02.html".
    runLog.SetFileName(appData + u"logs\\" + LocalStamp(u"%d_%02d_%02d  %02d-%02d-%02d", true) + u".html");
    runLog.SetSizeLimit(kRunLogLimit);
    runLog.WriteSeparator();
    x::SetCrashLog(&runLog);
    // The dumps a crashed run left go into this run's log.
    x::StartCrashReports(appData);

    // Until here GetProgram gives the previous program or null, so a ProgramLog call made by an
    // earlier step does not reach this log.
    SetProgram(this);
    active = quitting = windowed = debugInfo = false;
    frameCount = 0;
    totalTime = 0;
    const int64_t now = x::GetTicks();
    // Init leaves these fields to the owner. The assumed 30 frames a second gives a usable period
    // before anything is measured, and the current reading keeps the first elapsed time from
    // reaching back to the counter's origin.
    for (FrameRateMeter* meter : {&frameMeter, &rateMeter}) {
        meter->rate = 30.0;
        meter->period = 1.0 / 30.0;
        meter->lastReading = now;
    }
}

Program::~Program()
{
    runLog << x::FormatString(u"Number of frames = %d\n", static_cast<int32_t>(frameCount));
    runLog << u"[" + DateAndTime() + u"] Program closed\n";
    x::DeletePendingDumps();
    // The crash code was given a bare pointer to this member, so it is taken back before the log
    // is destroyed, unless another log has replaced it.
    if (x::GetCrashLog() == &runLog)
        x::SetCrashLog(nullptr);
    // The listener's callback uses members of this object, so it goes before the rest is taken
    // down.
    raiseListener_.reset();
    mainWindow.reset();
}

void Program::Start(void* moduleInstance)
{
    instance = moduleInstance;
    // The command line is written before its switches run, so it lands in the log's first file;
    // the lines below go to whichever file a /log word chose.
    LogCommandLine();
    const std::u16string& path = commandLine.front();
    Log(u"[" + DateAndTime() + u"] Program started (" + FilePart(path) + u" version " + x::GetProductVersion(path) +
            u")\n",
        false);
    Log(u"OS Version: " + x::GetOSName() + u"\n", false);
    startTime = x::GetTicks();
}

void Program::LogCommandLine()
{
    std::u16string line = u"Command line: ";
    for (const std::u16string& word : commandLine)
        line += word + u" ";
    Log(line + u"\n", false);
    for (size_t i = 1; i < commandLine.size(); ++i)
        Switch(commandLine[i]);
}

void Program::Switch(const std::u16string& word)
{
    if (word == u"/debug")
        windowed = true;
    else if (word == u"/debuginfo")
        debugInfo = true;
    else if (word == u"/logdebug")
        runLog.SetCloseAfterWrite(true);
    else if (word == u"/logclear") {
        // The log has been written to already; the file goes, so that this run's log
        // starts empty.
        runLog.SetSizeLimit(0);
        // An open file goes on taking lines after its name is deleted, where nobody could find
        // them, so it is closed first.
        runLog.Close();
        pf::DeleteFile(pf::ResolvePath(runLog.GetFileName()));
    }
    // Splits at the first equals sign: "/log=a=b.html" gives the name "/log" and the value
    // "a=b.html". The plain switches above contain none and stop here.
    const size_t equals = word.find(u'=');
    if (equals != std::u16string::npos)
        Option(word.substr(0, equals), word.substr(equals + 1));
}

void Program::Option(const std::u16string& name, const std::u16string& value)
{
    // Names not handled here pass without a message; a derived class can take more by overriding.
    if (name == u"/log") {
        if (IsPlainFileName(value))
            runLog.SetFileName(GetAppDataFolder() + u"logs\\" + value);
        else
            Log(u"^1/log=" + value + u" ignored: the run log is a file of the logs folder\n", false);
    } else if (name == u"/ext_dump") {
        try {
            x::ExtractDumpsFromFile(value);
        } catch (const x::Exception& e) {
            LogException(e, false);
        }
    }
}

void Program::Log(const char16_t* text, bool withTime)
{
    if (withTime)
        runLog << u"[" + x::GetTimeTextMs() + u"] " + text;
    else
        runLog << text;
}

void Program::LogException(const x::Exception& exception, bool withTime)
{
    if (withTime)
        runLog << u"[" + x::GetTimeTextMs() + u"] ^1" + exception.GetText() + u"\n";
    else
        runLog << u"^1" + exception.GetText() + u"\n";
}

void Program::EndRunForLostDisplay()
{
    static constexpr char16_t kLost[] = u"The connection to the display was lost";
    std::fprintf(stderr, "%s\n", pf::Utf16ToUtf8(kLost).c_str());
    runLog << u"[" + x::GetTimeTextMs() + u"] ^1" + kLost + u"\n";
    runLog.Close();
    // The process ends through _exit, which runs no destructors, so these members are released by
    // hand.
    raiseListener_.reset();
    instanceLock_.reset();
}

bool Program::IsAnotherInstanceRunning()
{
    // A lock kept from an earlier call settles the question; trying again could mistake this run's
    // own lock for another's.
    if (instanceLock_)
        return false;
    pf::InstanceLock::State state = pf::InstanceLock::State::Failed;
    instanceLock_ = pf::InstanceLock::Acquire(name_, state);
    if (state != pf::InstanceLock::State::Acquired)
        return true;   // a lock that cannot be had counts as held
    std::string error;
    raiseListener_ = pf::RaiseListener::Start(
        name_,
        [this] {
            // The flag keeps the request even when no queue is set yet. Flag and queue pointer are
            // atomic, so the callback may run on a different thread from the one that sets the
            // queue.
            raiseRequested_.store(true);
            if (pf::MessageQueue* queue = queue_.load())
                queue->Post(pf::WindowMessageKind::Raise);
        },
        error);
    // The lock is held all the same, so this start still counts as the first; only being brought
    // forward is lost.
    if (!raiseListener_)
        Log(u"^1Another start cannot bring this one forward: " + pf::Utf8ToUtf16(error) + u"\n", false);
    return false;
}

bool Program::ActivateOtherInstance(const std::u16string& /*title*/)
{
    if (!IsAnotherInstanceRunning())
        return false;
    // The box covers a holder that does not answer in time as well as a lock that could not be
    // had. The result is true in both cases, as when the other start came forward.
    if (!pf::AskInstanceToRaise(name_, kRaiseAnswerMilliseconds))
        ShowMessageBox(u"Error", u"Another User is using this Application", pf::MessageBoxButtons::Ok,
                       pf::MessageBoxIcon::Error);
    return true;
}

std::u16string Program::GetAppDataFolder()
{
    // Remembered only once the folder exists, so a failure gives an empty text and the next call
    // tries again. Paths built on the empty text become relative: the crash prefix is then just
    // "crash".
    if (appDataFolder_.empty()) {
        const std::u16string folder = pf::UserDataFolder(name_);
        try {
            x::file::CreateDir(folder, true);
            appDataFolder_ = folder;
        } catch (const x::Exception& e) {
            runLog << u"^1failed to create directory for application data - " + e.GetText() + u"\n";
        }
    }
    return appDataFolder_;
}

std::u16string Program::GetDocumentsFolder()
{
    // Kept by the same rule as the data folder: a failure is logged, gives an empty text and is
    // tried again.
    if (documentsFolder_.empty()) {
        const std::u16string folder = pf::DocumentsFolder(name_);
        try {
            x::file::CreateDir(folder, true);
            documentsFolder_ = folder;
        } catch (const x::Exception& e) {
            runLog << u"^1failed to create directory for application data - " + e.GetText() + u"\n";
        }
    }
    return documentsFolder_;
}

void Program::ReportError(const std::u16string& text, bool withStackTrace)
{
    x::WriteErrorReport(runLog, text, withStackTrace, true);
}

void Program::ShowErrorBox(const std::u16string& text, int32_t code)
{
    // DXException sets code 1 for display-adapter trouble; other codes are shown as critical.
    const bool information = code == 1;
    // An error can come before the main window is made.
    if (mainWindow)
        mainWindow->ShrinkForMessageBox();
    const std::u16string caption = information ? u"Information" : u"Critical Error";
    const pf::MessageBoxIcon icon = information ? pf::MessageBoxIcon::Information : pf::MessageBoxIcon::Error;
    // The log is offered only in debug-info runs, and an answer other than Yes, including None
    // without a backend, opens nothing.
    if (debugInfo) {
        if (ShowMessageBox(caption, text + u"\nShow Log File?", pf::MessageBoxButtons::YesNo, icon) ==
            pf::MessageBoxAnswer::Yes)
            ShowLogFile();
    } else {
        ShowMessageBox(caption, text, pf::MessageBoxButtons::Ok, icon);
    }
}

void Program::ShowLogFile()
{
    // The log's path is one argument of the viewer, never a shell's text.
    const std::u16string path = pf::Utf8ToUtf16(pf::ResolvePath(runLog.GetFileName()));
    std::string error;
    // A viewer that cannot be started is only noted in the log; the caller is not told.
    if (!pf::StartProcess(logViewer, {path}, error))
        Log(u"^1Cannot show the log file: " + pf::Utf8ToUtf16(error) + u"\n", false);
}

// Gives the shared global step rather than frameMeter's period, so it is 0 while the game's time
// stands still.
float Program::GetFrameTime() const { return FrameTime; }

} // namespace zo

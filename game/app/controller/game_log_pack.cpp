/*
 * Saves a folder of diagnostics under the documents folder: a dump of services and processes, a
 * dump of the game, and copies of the two logs. WriteLogPack connects OnListedLine to an event
 * that the system listings raise line by line, and both share logPackWriter_, which must be open
 * before a listing starts.
 */
#include "base/xFile.h"
#include "base/xFormat.h"
#include "base/xPath.h"
#include "base/xSystemLists.h"
#include "engine/frame/zoProgram.h"
#include "game/app/controller/game.h"

#include <ctime>

namespace g {

namespace {

std::tm PackTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

} // namespace

// Each listed line and its break are written apart, so both carry the block's indentation.
void Game::OnListedLine(const std::u16string& line)
{
    // Without an open writer a listed line is dropped.
    if (!logPackWriter_)
        return;
    *logPackWriter_ << line;
    *logPackWriter_ << u"\n";
}

void Game::WriteLogPack()
{
    try {
        zo::Program* program = zo::GetProgram();
        if (!program)
            return;
        // A set logPackTime replaces the clock, which fixes the folder's name.
        const std::tm t = logPackTime ? logPackTime() : PackTime();
        // tm_year counts from 1900 and tm_mon from 0, so 99 and 0 give "1999_01".
        const std::u16string name = x::FormatString(u"Log pack %d_%02d_%02d  %02d-%02d-%02d", t.tm_year + 1900,
                                                    t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
        const std::u16string folder = program->GetDocumentsFolder() + name;
        // The folder comes first, as every file below is opened or copied into it.
        x::file::CreateDir(folder, true);

        x::Event<const std::u16string&> listed;
        listed.Connect(this, &Game::OnListedLine);
        logPackWriter_ = new x::file::Log(folder + u"\\processes.dmp");
        logPackWriter_->WriteLine(kBeginDump);
        logPackWriter_->BeginBlock(u"Services");
        x::ListServices(listed);
        logPackWriter_->EndBlock(u"//Services");
        logPackWriter_->BeginBlock(u"Processes");
        x::ListProcesses(listed);
        logPackWriter_->EndBlock(u"//Processes");
        logPackWriter_->WriteLine(kEndDump);
        logPackWriter_->Close();

        // The first dump is closed by now, so the same member can take the second file.
        logPackWriter_ = new x::file::Log(folder + u"\\game.dmp");
        logPackWriter_->WriteLine(kBeginDump);
        Dump(*logPackWriter_);
        logPackWriter_->WriteLine(kEndDump);
        logPackWriter_->Close();
        logPackWriter_.Reset();

        // The run log is closed before it is copied, and is not opened again here.
        program->runLog.Close();
        const std::u16string runLog = program->runLog.GetFileName();
        x::file::Copy(runLog, folder + u"\\" + x::file::GetFileName(runLog), true);
        x::file::Copy(kLogFile, folder + u"\\" + kLogFile, true);
        ShowMessageBox(u"Log pack was saved to " + folder + u" folder", kBoxOk, kAskNothing);
    } catch (...) {
        // The pack is a courtesy: whatever stopped it, the game goes on without a word.
    }
}

} // namespace g

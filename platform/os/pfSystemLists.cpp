/*
 * Lists running processes and service units by reading folders, and passes each entry to a
 * callback as one line of text. Both listings collect into a sorted map before calling back, so
 * the order does not depend on how the file system returns entries. The folders come from
 * GetSystemListRoots, whose result can be changed to point the listings elsewhere.
 */
#include "platform/os/pfSystemLists.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

namespace pf {

namespace {

namespace fs = std::filesystem;

// A unit file is read up to this many bytes: a description sits near its top.
constexpr std::streamsize kMaxUnitBytes = 64 * 1024;

std::string FirstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string Description(const fs::path& unit)
{
    std::ifstream in(unit);
    std::string line;
    std::streamsize read = 0;
    bool inUnit = false;
    // The count is tested before each line and includes its newline, so the line that crosses the
    // limit is still examined.
    while (read < kMaxUnitBytes && std::getline(in, line)) {
        read += std::streamsize(line.size()) + 1;
        // Any section header switches the state, so a Description= line outside [Unit] is passed
        // over.
        if (!line.empty() && line[0] == '[')
            inUnit = line.rfind("[Unit]", 0) == 0;
        else if (inUnit && line.rfind("Description=", 0) == 0)
            return line.substr(12);
    }
    return {};
}

} // namespace

// Hands out one shared object by reference, so a change affects later listings. Nothing here
// guards it against use by several threads.
SystemListRoots& GetSystemListRoots()
{
    static SystemListRoots roots;
    return roots;
}

bool ListProcessNames(const std::function<void(const std::string&)>& line)
{
    std::error_code error;
    fs::directory_iterator it(GetSystemListRoots().processes, error);
    if (error)
        return false;
    // Keyed by number, so process 9 comes before 10, which sorting by text would reverse.
    std::map<long long, fs::path> processes;
    // An error half-way ends the list where it stands: it is never tried again.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        // Only all-digit names are processes. Eighteen digits always fit a long long, so stoll
        // cannot throw.
        if (name.empty() || name.size() > 18 || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        processes.emplace(std::stoll(name), entry.path());
    }
    for (const auto& [pid, folder] : processes) {
        std::error_code linkError;
        // The exe link cannot be read for kernel threads or, without the rights, for other users'
        // processes; comm then supplies the name. A process that has ended meanwhile yields an
        // empty name and is skipped.
        const fs::path exe = fs::read_symlink(folder / "exe", linkError);
        std::string name = linkError ? FirstLine(folder / "comm") : exe.filename().string();
        if (!name.empty())
            line(name);
    }
    return true;
}

bool ListServiceUnits(const std::function<void(const std::string&)>& line)
{
    std::map<std::string, fs::path> units;
    bool any = false;
    for (const std::string& folder : GetSystemListRoots().unitFolders) {
        std::error_code error;
        fs::directory_iterator it(folder, error);
        if (error)
            continue;
        any = true;
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            const fs::directory_entry& entry = *it;
            const std::string file = entry.path().filename().string();
            const std::string suffix = ".service";
            if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            // A unit found again in a later folder replaces the earlier path, so the order of
            // unitFolders decides which description is shown.
            units[file.substr(0, file.size() - suffix.size())] = entry.path();
        }
    }
    for (const auto& [name, path] : units)
        line(name + " - " + Description(path));
    // True once one folder could be opened, even if it held no units.
    return any;
}

} // namespace pf

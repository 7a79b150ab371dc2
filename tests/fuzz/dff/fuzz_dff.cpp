// Feeds arbitrary bytes to the archive reader as an archive on disk, then walks what it
// read: every file opened, read in steps, sought and read again while another file of
// the same archive is open, every folder listed, stems looked up with settings.
// Failures of the archive are exceptions; anything else is a finding.
#include "base/xDFFFile.h"
#include "base/xDFFFileFinder.h"
#include "base/xDFFPack.h"
#include "base/xException.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void ReadSome(x::fStream& file, uint32_t budget)
{
    char buffer[61];
    try {
        while (budget > 0) {
            const int32_t got = file.Read(buffer, sizeof buffer);
            if (got <= 0)
                break;
            budget -= std::min<uint32_t>(budget, static_cast<uint32_t>(got));
        }
    } catch (const x::Exception&) {
    }
}

// Another file of the same archive, used between two reads of the current one.
void Probe(x::fStream& other)
{
    try {
        other.Seek(1, SEEK_END);
        ReadSome(other, 2);
        other.Seek(0, SEEK_SET);
        (void)other.Tell();
        (void)other.IsEOF();
        (void)other.Remaining();
    } catch (const x::Exception&) {
    }
}

void Walk(const x::H<x::DFFPack>& pack, const x::DFFPack::Entry& folder, x::H<x::fStream>& previous, int& files)
{
    const x::H<x::FileFinder> finder = pack->CreateFinder(folder.path.empty() ? u"*.*" : folder.path + u"\\*");
    while (finder->Next())
        (void)finder->GetAttributes();
    for (const x::DFFPack::Entry* entry : folder.children) {
        if (entry->IsFolder()) {
            Walk(pack, *entry, previous, files);
            continue;
        }
        if (++files > 200)
            return;
        (void)pack->HasFile(entry->path);
        const x::H<x::fStream> file = pack->OpenFile(entry->path, nullptr);
        if (!file)
            continue;
        ReadSome(*file, 1 << 14);
        if (previous)
            Probe(*previous);
        ReadSome(*file, 64);
        previous = file;
    }
}

std::string ArchivePath()
{
    static const int fd = ::memfd_create("dff", 0);
    if (fd < 0)
        std::abort();   // a run that reads nothing must not pass
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = ArchivePath();
    const int fd = std::stoi(path.substr(path.rfind('/') + 1));
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    try {
        const x::H<x::DFFPack> pack(new x::DFFPack(std::u16string(path.begin(), path.end())));
        int files = 0;
        x::H<x::fStream> previous;
        Walk(pack, pack->GetRoot(), previous, files);
        x::ResourceTypeSettings settings;
        settings.AddExtension(u"txt");
        for (const x::DFFPack::Entry* entry : pack->GetRoot().children)
            if (const x::H<x::fStream> file = pack->OpenFile(entry->name + u".*", &settings))
                ReadSome(*file, 64);
    } catch (const x::Exception&) {
    }
    return 0;
}

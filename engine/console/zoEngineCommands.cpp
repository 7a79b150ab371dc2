/*
 * Supplies the C++ bodies of console commands for resources, screenshots, memory figures, class
 * declarations and normal maps. InstallEngineCommands ties each body to its script declaration and
 * calls the installers of the other command groups. A body pops its arguments from the script
 * stack and answers through ConsolePrint. The memory and normal map commands turn engine
 * exceptions into console text, so these do not reach the script that called them.
 */
#include "engine/console/zoEngineCommands.h"

#include "base/xCPU.h"
#include "base/xException.h"
#include "base/xFormat.h"
#include "base/xMemory.h"
#include "base/xPath.h"
#include "base/xStr.h"
#include "engine/console/zoConsol.h"
#include "engine/console/zoExtendedEffects.h"
#include "engine/console/zoSceneCommands.h"
#include "engine/console/zoSplitCommands.h"
#include "engine/console/zoVisibilityCommands.h"
#include "engine/devices/zoGfxDraw2D.h"
#include "engine/frame/zoProgram.h"
#include "engine/frame/zoResource.h"
#include "engine/frame/zoResourceControl.h"
#include "engine/scene/zoCameraManipulatorCommands.h"
#include "platform/fx/pfImageFile.h"
#include "platform/fx/pfNormalMap.h"
#include "script/console/zoCommands.h"
#include "script/console/zoConsolePrint.h"
#include "script/console/zoEnvironment.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zo {

namespace {

void ReloadRes(x::script::Stack&)
{
    ConsolePrint(u"Reloading resources...");
    if (ResourceControl* resources = ResourceControl::Instance())
        resources->ReloadAll();
    ConsolePrint(u"Ok\n");
}

void Clear(x::script::Stack&)
{
    if (Consol* console = GetConsol())
        console->Clear();
}

void MakeScreenshot(x::script::Stack&)
{
    Environment* environment = GetEnvironment();
    ConsolePrint(environment ? environment->TakeScreenshot() : std::u16string());
}

// The named resources, which the registry walks first and in name order.
class NamePrinter : public x::Enumerator<BaseResource> {
public:
    // Resources of another type and those with an empty name are passed over.
    void Visit(BaseResource* resource) override
    {
        if (const auto* named = dynamic_cast<const Resource*>(resource); named && !named->GetName().empty())
            ConsolePrint(named->GetName());
    }
};

void PrintResStat(x::script::Stack&)
{
    if (ResourceControl* resources = ResourceControl::Instance()) {
        NamePrinter printer;
        resources->Enumerate(printer);
    }
}

// Divides by 1024 * 1024, so 268435456 bytes print as 256.00.
double Megabytes(uint64_t bytes) { return static_cast<double>(bytes) / 1048576.0; }

void PrintMemoryStatus(x::script::Stack&)
{
    try {
        // All figures are gathered before the first line is printed, so an exception while reading
        // leaves its message in place of a half-finished table.
        double total = 0, free = 0;
        {
            // The inner block ends the drawing object's life as soon as the two numbers are copied
            // out.
            GfxDraw2D draw;
            total = Megabytes(draw.driverCaps.dwVidMemTotal);
            free = Megabytes(draw.driverCaps.dwVidMemFree);
        }
        x::MemoryStatus status;
        x::CPU_Info::Instance().GetMemoryStatus(status);
        ConsolePrint(x::FormatString(u"Video Memory Total: %.2f MB", total));
        ConsolePrint(x::FormatString(u"Video Memory Free:  %.2f MB", free));
        ConsolePrint(x::FormatString(u"Memory Load: %i%%", static_cast<int>(status.memoryLoad)));
        ConsolePrint(x::FormatString(u"Physical memory total: %.2f", Megabytes(status.totalPhysical)));
        ConsolePrint(x::FormatString(u"Physical memory free: %.2f", Megabytes(status.availPhysical)));
        ConsolePrint(x::FormatString(u"Paging file total: %.2f", Megabytes(status.totalPageFile)));
        ConsolePrint(x::FormatString(u"Paging file free: %.2f", Megabytes(status.availPageFile)));
        ConsolePrint(x::FormatString(u"Virtual memory total: %.2f", Megabytes(status.totalVirtual)));
        ConsolePrint(x::FormatString(u"Virtual memory free: %.2f", Megabytes(status.availVirtual)));
    } catch (const x::Exception& e) {
        ConsolePrint(e.GetText());
    }
}

void DumpClassInterfaces(x::script::Stack&)
{
    ConsolePrint(u"Dumping interfaces...");
    // The closing line with the count comes from the writer's destructor, when this function
    // returns.
    ClassInterfaceWriter writer;
    x::ClassRegistry::Instance().VisitAll(writer);
}

void HeightToNormalMapCommand(x::script::Stack& stack)
{
    // Arguments come off the stack last first: the real, then the destination, then the source.
    const double amplitude = PopReal(stack);
    const std::u16string destination = PopString(stack);
    const std::u16string source = PopString(stack);
    HeightToNormalMap(source, destination, static_cast<float>(amplitude));
}

} // namespace

ClassInterfaceWriter::~ClassInterfaceWriter()
{
    // Runs at the end of the writer's life, so one writer must serve a whole walk for the total to
    // be right.
    ConsolePrint(u"^2Succeeded. ^7" + x::ToWide(std::to_string(count_).c_str()) + u" classes dumped");
}

void ClassInterfaceWriter::VisitClass(x::Class* cls)
{
    Program* program = GetProgram();
    // Without a program there is no log to write to, so the class is not counted either; count_ is
    // the number of declarations handed to the log.
    if (!cls || !program)
        return;
    program->Log(cls->GetDeclaration() + u"\n\n", false);
    ++count_;
}

// The types in a declaration have to agree with what its body pops: (string, string, real) matches
// one PopReal followed by two PopString calls. A change to one needs the same change to the other.
void InstallEngineCommands()
{
    InstallSplitCommands();
    InstallVisibilityCommands();
    InstallExtendedEffectsCommand();
    SetCommandBody(u"void ReloadRes();", &ReloadRes);
    SetCommandBody(u"void Clear();", &Clear);
    SetCommandBody(u"void MakeScreenshot();", &MakeScreenshot);
    SetCommandBody(u"void PrintResStat();", &PrintResStat);
    SetCommandBody(u"void gfx:PrintMemoryStatus();", &PrintMemoryStatus);
    SetCommandBody(u"void misc:DumpClassInterfaces();", &DumpClassInterfaces);
    SetCommandBody(u"void gfx:HeightToNormalMap(string, string, real);", &HeightToNormalMapCommand);
    InstallSceneCommands();
    InstallCameraCommands();
}

} // namespace zo

namespace zo {

void HeightToNormalMap(const std::u16string& source, const std::u16string& destination, float amplitude)
{
    try {
        // Both names are checked before either file is touched.
        if (!IsSafeFileName(source) || !IsSafeFileName(destination))
            throw x::LightException(u"the files must be relative names inside the program's folders");
        std::ifstream in(x::file::NativePath(source), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Reading through buffer iterators leaves the stream's own flags alone, so this catches a
        // file that did not open. An empty file passes here and is turned away by the
        // bytes.empty() test below.
        if (!in.eof() && !in.good())
            throw x::LightException(u"can't read " + source);
        pf::image::SourceImage image;
        std::string error;
        if (bytes.empty() || !pf::image::ReadImage(bytes.data(), bytes.size(), image, error))
            throw x::LightException(u"can't load " + source + u" " + x::ToWide(error.c_str()));
        const pf::image::Plane normals = pf::image::ComputeNormalMap(image.Level(0, 0), amplitude);
        std::vector<uint8_t> file;
        // The BMP is built in memory first. The destination is opened, and so truncated, after
        // reading, decoding and encoding have succeeded; a failure in any of them leaves an
        // existing file as it was.
        if (!pf::image::WriteImage(normals, pf::D3DXIFF_BMP, false, file, error))
            throw x::LightException(u"can't save " + destination + u" " + x::ToWide(error.c_str()));
        std::ofstream out(x::file::NativePath(destination), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out)
            throw x::LightException(u"can't write " + destination);
    } catch (const x::Exception& e) {
        ConsolePrint(u"Error: " + e.GetText());
    } catch (...) {
        // Covers what is not an x::Exception, such as a failed allocation, so that the command
        // ends with a message.
        ConsolePrint(u"Unknown error.");
    }
}

} // namespace zo

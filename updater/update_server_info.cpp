#include "updater/update_server_info.h"

#include "base/xException.h"
#include "base/xFile.h"
#include "base/xLogOutput.h"
#include "base/xObjectXml.h"

#include <sys/stat.h>

void UpdateServerInfoLoader::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"UpdateServerInfoLoader", &x::NewObject<UpdateServerInfoLoader>);
    cls.AddPublicProperty(u"address", &UpdateServerInfoLoader::address);
    cls.AddPublicProperty(u"login", &UpdateServerInfoLoader::login);
    cls.AddPublicProperty(u"password", &UpdateServerInfoLoader::password);
    cls.AddPublicProperty(u"dir", &UpdateServerInfoLoader::dir);
}

namespace {

// The file holds a password: it is made readable by its owner alone from the start.
void SaveForOwnerOnly(UpdateServerInfoLoader& settings, const std::u16string& file)
{
    const mode_t previous = umask(077);
    try {
        settings.SaveXml(file);
    } catch (...) {
        umask(previous);
        throw;
    }
    umask(previous);
}

} // namespace

x::H<UpdateServerInfoLoader> LoadServerSettings(const std::u16string& file)
{
    const bool exists = x::file::ExistsOnDisk(file);
    x::H<x::ManipulatedObject> loaded;
    if (exists) {
        try {
            loaded = x::LoadObject(file);
        } catch (const x::Exception& error) {
            x::LogOutput(u"^1" + file + u" cannot be read (" + error.GetText() + u"); it is left as it is");
        }
    }
    if (loaded) {
        if (UpdateServerInfoLoader* settings = x::DynamicCast<UpdateServerInfoLoader>(loaded))
            return settings;
        x::LogOutput(u"^1" + file + u" holds '" + loaded->GetClass()->GetName() + u"', not the update server settings");
        return nullptr;
    }
    x::H<UpdateServerInfoLoader> settings = new UpdateServerInfoLoader;
    if (!exists)
        SaveForOwnerOnly(*settings, file);
    return settings;
}

#include "updater/update_server_info.h"

#include "base/xException.h"
#include "base/xFile.h"
#include "base/xLogOutput.h"
#include "base/xObjectXml.h"
#include "base/xml/xXmlDocument.h"

#include <sys/stat.h>

namespace updater {

void UpdateServerInfoLoader::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"UpdateServerInfoLoader", &x::NewObject<UpdateServerInfoLoader>);
    cls.AddPublicProperty(u"address", &UpdateServerInfoLoader::address);
    cls.AddPublicProperty(u"login", &UpdateServerInfoLoader::login);
    cls.AddPublicProperty(u"password", &UpdateServerInfoLoader::password);
    cls.AddPublicProperty(u"dir", &UpdateServerInfoLoader::dir);
}

namespace {

// x::LoadObject without the object manager: registering there would start the manager's
// context, and the context manager would write "engine\settings.xml" at exit, which in
// an installation is the client's file.
x::H<x::ManipulatedObject> ReadSettingsObject(const std::u16string& file)
{
    x::LogOutput(u"\nLoading " + file);
    x::xml::Document document;
    x::ReadXmlFile(file, document);
    x::H<x::ManipulatedObject> object = x::ClassRegistry::Instance().CreateObject(document.root.name);
    if (object)
        object->LoadFromTag(document.root);
    return object;
}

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
            loaded = ReadSettingsObject(file);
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

} // namespace updater

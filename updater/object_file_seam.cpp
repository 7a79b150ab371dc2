/*
 * Turns a one-tag XML file into a reflected object and back. The root tag's name selects the
 * class, and its attributes and the class's properties are matched by name.
 */
#include "updater/object_file_seam.h"

#include "base/xLogOutput.h"
#include "base/xPackFile.h"
#include "base/xml/xXmlDocument.h"

namespace seam {

x::H<x::ManipulatedObject> LoadObject(const std::u16string& fileName)
{
    x::LogOutput(u"\nLoading " + fileName);
    x::xml::Document document;
    document.Parse(x::file::ReadText(fileName));
    x::H<x::ManipulatedObject> object = x::ClassRegistry::Instance().CreateObject(document.root.name);
    if (!object)
        return nullptr;
    // Attributes without a matching property are skipped, and properties without an attribute keep
    // the values the object was created with. OnLoaded comes last, so it sees all the loaded
    // values.
    for (const x::xml::Attribute& attribute : document.root.attributes)
        if (x::ClassProperty* property = object->GetClass()->FindProperty(attribute.name))
            property->SetText(object.GetPtr(), attribute.value);
    object->OnLoaded();
    return object;
}

void SaveToFile(x::ManipulatedObject& object, const std::u16string& fileName)
{
    x::LogOutput(u"\nSaving " + fileName);
    x::Class* cls = object.GetClass();
    x::xml::Tag tag(cls->GetName());
    for (int32_t i = 0; i < cls->GetPropertyCount(); ++i) {
        x::ClassProperty* property = cls->GetProperty(i);
        tag.AddAttribute(property->GetName(), property->GetText(&object));
    }
    tag.Save(fileName);
}

} // namespace seam

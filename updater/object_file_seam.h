#pragma once
// SEAM: stands for x::LoadObject and x::ManipulatedObject::SaveToFile until the object
// XML files land in the base library; the updater's settings are its only user. It
// covers what "updateserver.xml" needs (one tag, properties as attributes, no children)
// on the base library's XML documents, tags and reflected properties.
#include "base/xReflection.h"

#include <string>

namespace seam {

// Logs "\nLoading " and the name. A missing file throws x::LightException, a parse
// error x::Exception; null when the root tag names no registered class.
x::H<x::ManipulatedObject> LoadObject(const std::u16string& fileName);

// Logs "\nSaving " and the name; the file is put in place by rename. Throws when the
// file cannot be written.
void SaveToFile(x::ManipulatedObject& object, const std::u16string& fileName);

} // namespace seam

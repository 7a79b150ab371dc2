/*
 * Turns the first-level elements of a control file into matrix controllers and leaves the last one
 * read in the caller's handle. The path is normalised and checked before the file is read. A wrong
 * root is only logged and its children are still read, while an unknown element ends the reading.
 */
#include "engine/anim/zoControlFile.h"

#include "base/xException.h"
#include "base/xLogOutput.h"
#include "base/xPackFile.h"
#include "base/xPath.h"
#include "base/xml/xXmlDocument.h"
#include "engine/anim/zoAnimMatrixC.h"

namespace zo {

namespace {

// The document's own error, logged where the reading goes on past it.
template <class F>
void Report(const std::u16string& path, F&& check)
{
    try {
        check();
    } catch (const x::Exception& e) {
        x::LogOutput(u"^1" + path + u": " + e.GetText() + u"\n");
    }
}

} // namespace

void LoadControlFile(const std::u16string& path, x::H<BaseMatrixC>& controller)
{
    const std::u16string name = x::file::NormalizePath(path.c_str());
    if (!x::file::CheckDataName(name))
        throw x::LightException(u"Failed to open file " + name);
    x::xml::Document document;
    document.Parse(x::file::ReadText(name));
    const x::xml::Tag& root = document.root;
    Report(name, [&] { x::xml::ErrorTagExpected(root, u"control"); });
    for (const x::H<x::xml::Tag>& child : root.children) {
        if (!child)
            continue;
        x::H<MatrixC> made;
        if (child->name == u"matrix") {
            made = new MatrixC;
        } else if (child->name == u"animMatrix") {
            made = new AnimMatrixC;
        } else {
            Report(name, [&] { x::xml::ErrorUnknownTag(*child); });
            return;
        }
        made->Reset();
        made->ReadXml(*child);
        // Assigned only after ReadXml has returned, so if that throws, or a later element is
        // unknown, the handle keeps the previous controller.
        controller = made.GetPtr();
    }
}

} // namespace zo

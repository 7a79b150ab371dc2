// Random bytes as an object file: read through the pack manager and loaded as the
// program loads objects (its root class by name, registered with the object manager,
// references resolved afterwards), then into a fresh object of each class whatever its
// root is called; what loaded is written again and must read back. The same text goes
// to the value parsers: every property's text form, the math forms and the parser's
// tokens.
#include "base/xException.h"
#include "base/xMathText.h"
#include "base/xObjectXml.h"
#include "base/xPackFile.h"
#include "base/xParser.h"
#include "base/xml/xXmlDocument.h"
#include "platform/os/pfUtf8.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/objects/FuzzObjects.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

template <class T>
x::H<x::ManipulatedObject> Make()
{
    return x::H<x::ManipulatedObject>(new T);
}

x::H<x::ManipulatedObject> (*const kClasses[])() = {
    &Make<test::AllValues>, &Make<fuzz::Item>, &Make<fuzz::Kinds>, &Make<fuzz::ItemRef>,
};

// What a load left must save, and the saved text must load again.
void SaveAndReload(x::ManipulatedObject& object)
{
    x::xml::Tag tag;
    object.SaveToTag(tag);
    std::u16string text;
    tag.WriteText(text);
    x::xml::Document document;
    try {
        document.Parse(text);
    } catch (const x::Exception& error) {
        std::fprintf(stderr, "saved object does not parse: %s\n%s\n", pf::Utf16ToUtf8(error.GetText()).c_str(),
                     pf::Utf16ToUtf8(text).c_str());
        std::abort();
    }
    x::H<x::ManipulatedObject> again(x::ClassRegistry::Instance().CreateObject(document.root.name));
    if (!again) {
        std::fprintf(stderr, "saved object names no class:\n%s\n", pf::Utf16ToUtf8(text).c_str());
        std::abort();
    }
    try {
        again->LoadFromTag(document.root);
    } catch (const x::Exception& error) {
        std::fprintf(stderr, "saved object does not load: %s\n%s\n", pf::Utf16ToUtf8(error.GetText()).c_str(),
                     pf::Utf16ToUtf8(text).c_str());
        std::abort();
    }
    x::ReferenceManager::Instance().ResolvePending();
    fuzz::Unlink(again.GetPtr());
}

void LoadFile(std::vector<x::H<fuzz::Item>>& scene)
{
    x::H<x::ManipulatedObject> loaded;
    try {
        loaded = x::LoadObject(u"objects\\object.xml");
        if (auto* item = x::DynamicCast<fuzz::Item>(loaded.GetPtr()))
            scene.push_back(x::H<fuzz::Item>(item));
        x::ReferenceManager::Instance().ResolvePending();
        if (loaded)
            SaveAndReload(*loaded);
    } catch (const x::Exception&) {
    }
    x::ReferenceManager::Instance().ResolvePending();
    fuzz::Unlink(loaded.GetPtr());

    x::xml::Document document;
    try {
        x::ReadXmlFile(u"objects\\object.xml", document);
    } catch (const x::Exception&) {
        return;
    }
    for (auto make : kClasses) {
        x::H<x::ManipulatedObject> object = make();
        try {
            object->LoadFromTag(document.root);
            x::ReferenceManager::Instance().ResolvePending();
            SaveAndReload(*object);
        } catch (const x::Exception&) {
        }
        x::ReferenceManager::Instance().ResolvePending();
        fuzz::Unlink(object.GetPtr());
    }
}

// The text as each property's value, then as the math forms and the parser's tokens.
void ParseValues(const std::u16string& text)
{
    for (auto make : {&Make<test::AllValues>, &Make<fuzz::Item>}) {
        x::H<x::ManipulatedObject> object = make();
        x::Class* cls = object->GetClass();
        for (int32_t p = 0; p < cls->GetPropertyCount(); ++p) {
            try {
                cls->GetProperty(p)->SetText(object.GetPtr(), text);
                (void)cls->GetProperty(p)->GetText(object.GetPtr());
            } catch (const x::Exception&) {
            }
        }
    }
    for (int form = 0; form < 4; ++form) {
        x::Parser parser(text);
        try {
            x::Vector4_<float> v;
            x::Color4_<float> c;
            x::Matrix4x4 m;
            float a = 0, b = 0, d = 0;
            float* const three[] = {&a, &b, &d};
            switch (form) {
            case 0: x::ReadVector4(parser, v); break;
            case 1: x::ReadVector4(parser, c); break;
            case 2: x::ReadMatrix4x4(parser, m); break;
            default: x::ReadFloatComponents(parser, three, 3); break;
            }
        } catch (const x::Exception&) {
        }
    }
    // Tokens in the order the text's own first units suggest, until the end or an error.
    x::Parser parser(text);
    parser.caseMode = text.size() % 2;
    parser.lowerCaseStrings = text.size() % 3 == 0;
    try {
        for (int steps = 0; steps < 4096 && !parser.AtEnd(); ++steps) {
            parser.SkipSpaces();
            if (parser.AtEnd())
                break;
            const char16_t c = *parser.GetPosition();
            std::u16string word;
            if (c == u'"' || c == u'\'') {
                parser.ReadQuoted(word, c);
            } else if (c == u'-' || (c >= u'0' && c <= u'9')) {
                if (steps % 3 == 0)
                    (void)parser.ReadFloat();
                else if (steps % 3 == 1)
                    (void)parser.ReadInt();
                else
                    (void)parser.ReadUInt();
            } else if (c == u't' || c == u'f' || c == u'T' || c == u'F') {
                (void)parser.ReadBool();
            } else if (parser.ReadWord(word)) {
            } else if (c == u'\r' || c == u'\n') {
                parser.ReadLine(word);
            } else {
                parser.Expect(c);
            }
        }
    } catch (const x::Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (fuzz::UseDataPack(), true);
    (void)ready;
    if (size > 1 << 16)
        return 0;
    fuzz::WriteFile("objects/object.xml", data, size);
    std::vector<x::H<fuzz::Item>> scene;
    fuzz::ItemRef::scene = &scene;
    LoadFile(scene);
    fuzz::ItemRef::scene = nullptr;
    try {
        ParseValues(x::file::ReadText(u"objects\\object.xml"));
    } catch (const x::Exception&) {
    }
    return 0;
}

#pragma once
// What the logic suites share: objects read from object-XML text, and elements and
// machines whose answers a test sets.
#include "tests/game/objects/ObjectsFixture.h"

#include "base/xObjectXml.h"
#include "base/xml/xXmlDocument.h"
#include "game/objects/logic_interfaces.h"

namespace objtest {

// An object read from object-XML text as a file is read: its class by the root's name,
// its members, its loaded notices, then the references.
inline x::H<x::ManipulatedObject> LoadText(const std::u16string& text)
{
    x::xml::Document document;
    document.Parse(text);
    x::H<x::ManipulatedObject> object(x::ClassRegistry::Instance().CreateObject(document.root.name));
    if (object)
        object->LoadFromTag(document.root);
    x::ReferenceManager::Instance().ResolvePending();
    return object;
}

template <class T>
x::H<T> LoadTextAs(const std::u16string& text)
{
    x::H<x::ManipulatedObject> object = LoadText(text);
    return x::H<T>(x::DynamicCast<T>(object.GetPtr()));
}

// An element whose value the test sets, counting how often it is read.
class FakeElement : public g::ILogicElement {
public:
    explicit FakeElement(bool value = false) : value(value) {}
    bool GetValue() override
    {
        ++reads;
        return value;
    }
    void Init() override { ++inits; }
    bool value;
    int reads = 0;
    int inits = 0;
};

// A machine that weighs every name as the test says.
class FakeMachine : public g::IStateMachine {
public:
    float GetStateWeight(const std::u16string& name) override
    {
        names.push_back(name);
        return weight;
    }
    float weight = 0;
    std::vector<std::u16string> names;
};

} // namespace objtest

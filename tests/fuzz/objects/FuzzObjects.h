#pragma once
// The reflected classes the object files are read into: every value type (the test
// class of the reflection), every kind of child, shared objects, numbers and a
// reference that finds its target after the load.
#include "base/xClassBuilder.h"
#include "base/xFixedPool.h"
#include "base/xObjectXml.h"
#include "tests/base/AllValues.h"

#include <algorithm>
#include <set>
#include <vector>

namespace fuzz {

class Item : public x::ImplementType<Item> {
public:
    int32_t id = 0;
    x::H<Item> link;   // may point anywhere, an ancestor included
    std::vector<x::H<Item>> items;

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"FuzzItem", &x::NewObject<Item>);
        cls.AddPublicProperty(u"Id", &Item::id);
        cls.AddChildHandle(u"Link", &Item::link);
        cls.AddChildHandleList(u"Items", &Item::items);
    }
};

class SpecialItem : public x::ImplementType<SpecialItem, Item> {
public:
    static void DescribeClass(x::StdClass& cls) { cls.Register(u"FuzzSpecialItem", &x::NewObject<SpecialItem>); }
};

class Mark : public x::ImplementType<Mark> {
public:
    float value = 0;
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"FuzzMark", &x::NewObject<Mark>);
        cls.AddPublicProperty(u"Value", &Mark::value);
    }
};

struct ByCreation {
    bool operator()(const x::H<Item>& a, const x::H<Item>& b) const { return a->GetSerial() < b->GetSerial(); }
};

// Every kind of child.
class Kinds : public x::ImplementType<Kinds> {
public:
    test::AllValues embedded;
    x::H<Item> one;
    x::list<x::H<Item>> listed;
    std::set<x::H<Item>, ByCreation> bag;
    std::vector<Mark> marks;
    std::vector<x::H<test::AllValues>> values;

    Item* GetGuarded() const { return guarded_.GetPtr(); }
    void SetGuarded(Item* item) { guarded_ = item; }

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"FuzzKinds", &x::NewObject<Kinds>);
        cls.AddChildObject(u"Embedded", &Kinds::embedded);
        cls.AddChildHandle(u"One", &Kinds::one);
        cls.AddProtectedChildHandle(u"Guarded", &Kinds::GetGuarded, &Kinds::SetGuarded);
        cls.AddChildHandleList(u"Listed", &Kinds::listed);
        cls.AddChildHandleList(u"Bag", &Kinds::bag);
        cls.AddChildRecordList(u"Marks", &Kinds::marks);
        cls.AddChildHandleList(u"Values", &Kinds::values);
    }

private:
    x::H<Item> guarded_;
};

// Finds the item of its id among those the harness keeps.
class ItemRef : public x::ImplementType<ItemRef, x::ManipulatedReference> {
public:
    int32_t target = 0;
    static inline std::vector<x::H<Item>>* scene = nullptr;
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"FuzzItemRef", &x::NewObject<ItemRef>);
        cls.AddPublicProperty(u"Target", &ItemRef::target);
    }
    x::ManipulatedObject* Resolve() override
    {
        if (scene)
            for (const x::H<Item>& item : *scene)
                if (item->id == target)
                    return item.GetPtr();
        return nullptr;
    }
};

// A file may close cycles of handles (a reference resolved to an ancestor), which keep
// their objects alive for good: the harness breaks every shared link of the graph after
// its use, so that whatever else stays alive is a leak of the readers. Embedded children
// live and die with their owners and are only walked.
inline void Unlink(x::ManipulatedObject* root)
{
    if (!root)
        return;
    std::vector<x::H<x::ManipulatedObject>> shared{x::H<x::ManipulatedObject>(root)};
    std::vector<x::ManipulatedObject*> all{root};
    for (size_t i = 0; i < all.size() && all.size() < 100000; ++i) {
        x::ManipulatedObject* object = all[i];
        x::Class* cls = object->GetClass();
        for (int32_t p = 0; p < cls->GetChildPropertyCount(); ++p) {
            x::ChildProperty* children = cls->GetChildProperty(p);
            x::ChildPosition position;
            for (children->Begin(object, position); !children->IsEnd(object, position);
                 children->Next(object, position)) {
                x::ManipulatedObject* child = children->Get(object, position);
                if (!child || std::find(all.begin(), all.end(), child) != all.end())
                    continue;
                all.push_back(child);
                if (children->HoldsReferences())
                    shared.emplace_back(child);
            }
        }
    }
    for (x::ManipulatedObject* object : all) {
        x::Class* cls = object->GetClass();
        for (int32_t p = 0; p < cls->GetChildPropertyCount(); ++p) {
            x::ChildProperty* children = cls->GetChildProperty(p);
            if (!children->HoldsReferences())
                continue;
            children->Clear(object);   // a list; a single handle is erased instead
            x::ChildPosition position;
            children->Begin(object, position);
            for (int n = 0; n < 4 && !children->IsEnd(object, position) && children->Erase(object, position); ++n)
                children->Begin(object, position);
        }
    }
}

} // namespace fuzz

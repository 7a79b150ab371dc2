#pragma once
#include "base/xClassBuilder.h"

#include <set>
#include <vector>

namespace test {

// Orders handles by their leaves' tags, for the sorted kind of child list.
template <class Leaf>
struct ByTag {
    bool operator()(const x::H<Leaf>& a, const x::H<Leaf>& b) const { return a->tag < b->tag; }
};

// A reflected class that holds leaves in every kind of child container: embedded, one
// handle, a handle behind a getter and setter, a vector, an x::list, a sorted set, a vector
// filled through an adder, a vector kept elsewhere behind a proxy, and records held by
// value. Each suite registers the containers under its own names and adds what it needs.
template <class Self, class Leaf, class Record>
class ChildKinds : public x::ImplementType<Self> {
public:
    ChildKinds() : proxied(&elsewhere_) {}

    Leaf embedded;
    x::H<Leaf> one;
    std::vector<x::H<Leaf>> items;
    x::list<x::H<Leaf>> queue;
    std::set<x::H<Leaf>, ByTag<Leaf>> sorted;
    std::vector<x::H<Leaf>> linked;
    x::ContainerProxy<std::vector<x::H<Leaf>>> proxied;
    std::vector<Record> records;

    Leaf* GetGuarded() const { return guarded_.GetPtr(); }
    void SetGuarded(Leaf* leaf) { guarded_ = leaf; }
    const std::vector<x::H<Leaf>>& Elsewhere() const { return elsewhere_; }

    // Registers the containers in the order above, the two plain lists under the suite's
    // names; the linked list fills through the suite's own Self::Link.
    static void AddChildren(x::StdClass& cls, const char16_t* vectorName, const char16_t* listName,
                            const char16_t* embeddedDescription = u"")
    {
        cls.AddChildObject(u"Embedded", &ChildKinds::embedded, embeddedDescription);
        cls.AddChildHandle(u"One", &ChildKinds::one);
        cls.AddProtectedChildHandle(u"Guarded", &ChildKinds::GetGuarded, &ChildKinds::SetGuarded);
        cls.AddChildHandleList(vectorName, &ChildKinds::items);
        cls.AddChildHandleList(listName, &ChildKinds::queue);
        cls.AddChildHandleList(u"Sorted", &ChildKinds::sorted);
        cls.AddChildHandleList(u"Linked", &ChildKinds::linked, &Self::Link);
        cls.AddChildHandleList(u"Proxied", &ChildKinds::proxied);
        cls.AddChildRecordList(u"Records", &ChildKinds::records);
    }

private:
    x::H<Leaf> guarded_;
    std::vector<x::H<Leaf>> elsewhere_;
};

} // namespace test

/*
 * Checks that CloneObject copies a graph of objects and keeps the sharing inside it. The copy
 * constructor of Whole calls CloneObject again for its parts; these nested calls use one table
 * with the outermost call, which is how a part seen twice is copied once.
 */
#include "base/xClone.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct Part : x::RefCount {
    int value = 0;
};

struct Whole : x::RefCount {
    x::H<Part> left, right;
    // Static, so it reaches every copy made until a test sets it back.
    static inline bool failNext = false;

    Whole() = default;
    Whole(const Whole& o) : x::RefCount(o)
    {
        // Throws inside the copy constructor, while the outermost clone is still under way.
        if (failNext)
            throw std::runtime_error("copy failed");
        left = o.left ? x::CloneObject(o.left.GetPtr()) : nullptr;
        right = o.right ? x::CloneObject(o.right.GetPtr()) : nullptr;
    }
};

TEST(CloneObject, SharedPartsStaySharedInOneClone)
{
    x::H<Whole> whole = new Whole;
    x::H<Part> part = new Part;
    part->value = 7;
    whole->left = part;
    // Both members hold one part, so the clone has to give both its members one new part.
    whole->right = part;

    x::H<Whole> copy = x::CloneObject(whole.GetPtr());
    ASSERT_TRUE(copy->left);
    EXPECT_NE(copy->left.GetPtr(), part.GetPtr());
    EXPECT_EQ(copy->left.GetPtr(), copy->right.GetPtr());
    EXPECT_EQ(copy->left->value, 7);

    x::H<Whole> again = x::CloneObject(whole.GetPtr());   // a new outermost clone
    EXPECT_NE(again->left.GetPtr(), copy->left.GetPtr());

    whole->right = new Part;   // held once: copied without the table
    x::H<Whole> third = x::CloneObject(whole.GetPtr());
    EXPECT_NE(third->left.GetPtr(), third->right.GetPtr());
    EXPECT_EQ(x::CloneObject<Part>(nullptr), nullptr);
}

TEST(CloneObject, AFailedCopyLeavesNoStaleTable)
{
    x::H<Whole> whole = new Whole;
    whole->left = whole->right = new Part;
    x::H<Whole> extra = whole;   // shared, so the table is used for the whole too
    Whole::failNext = true;
    EXPECT_THROW(x::CloneObject(whole.GetPtr()), std::runtime_error);
    Whole::failNext = false;
    x::H<Whole> copy = x::CloneObject(whole.GetPtr());
    // An entry left from the failed copy could be taken for a finished clone here.
    EXPECT_NE(copy.GetPtr(), whole.GetPtr());
    EXPECT_EQ(copy->left.GetPtr(), copy->right.GetPtr());
}

} // namespace

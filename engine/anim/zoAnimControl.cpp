/*
 * Fills a float control from its XML element. The element's attributes come first, then each
 * "anim" child becomes a curve in the numbered list, and the start curve is played last because it
 * must already be in the list. A child's attributes are split between the player, which takes
 * type, number, cycle and updateOffset, and the curve, which reads the rest.
 */
#include "engine/anim/zoAnimControl.h"

#include "base/xml/xXmlDocument.h"

namespace zo {

namespace {

// Bounds the resizes below. As a number is an index, the highest one allowed makes a list of 10001
// entries.
constexpr int32_t kMaxAnimCount = 10000;

bool InAnimRange(int32_t n) { return n >= 0 && n <= kMaxAnimCount; }

} // namespace

// A check that raises nothing (an element built in code) skips what it refused: the
// attribute, or the whole "anim" child.
template <>
void AnimControl<float>::ReadXml(x::xml::Tag& tag)
{
    // -1 names no entry, so without the attribute the final Play changes nothing.
    int32_t autoPlay = -1;
    for (const x::xml::Attribute& attribute : tag.attributes) {
        if (attribute.name == u"offset") {
            x::Parser parser(attribute.value);
            offset_ = parser.ReadFloat();
            // Until a curve plays, the control reads as its base value.
            value_ = offset_;
        } else if (attribute.name == u"restAnim") {
            restAnim_ = x::ToInt(attribute.value);
        } else if (attribute.name == u"autoPlay") {
            autoPlay = x::ToInt(attribute.value);
        } else if (attribute.name == u"animCount") {
            const int32_t count = x::ToInt(attribute.value);
            if (InAnimRange(count))
                anims_.resize(static_cast<size_t>(count));
            else
                x::xml::ErrorInvalidAttributeValue(attribute);
        } else {
            x::xml::ErrorUnknownAttribute(attribute);
        }
    }

    for (const x::H<x::xml::Tag>& child : tag.children) {
        if (child->name != u"anim") {
            x::xml::ErrorTagExpected(*child, u"anim");
            continue;
        }
        // A child without a number goes to entry 0, and of two children with the same number the
        // later one stays.
        int32_t number = 0;
        bool cycle = false;
        bool updateOffset = false;
        bool refused = false;
        AnimHandle anim;
        std::vector<x::xml::Attribute> rest;
        for (const x::xml::Attribute& attribute : child->attributes) {
            if (attribute.name == u"type") {
                anim = CreateAnimByName(attribute.value);
                if (!anim) {
                    x::xml::ErrorInvalidAttributeValue(attribute);
                    refused = true;
                }
            } else if (attribute.name == u"number") {
                number = x::ToInt(attribute.value);
                if (!InAnimRange(number)) {
                    x::xml::ErrorInvalidAttributeValue(attribute);
                    refused = true;
                }
            } else if (attribute.name == u"cycle") {
                cycle = x::xml::ReadBoolAttribute(attribute.value);
            } else if (attribute.name == u"updateOffset") {
                updateOffset = x::xml::ReadBoolAttribute(attribute.value);
            } else {
                rest.push_back(attribute);
            }
        }
        // The tag itself is changed: reading it a second time would find no type and skip the
        // child.
        child->attributes = std::move(rest);
        // Without a "type" there is no curve to read the child or to store.
        if (refused || !anim)
            continue;
        // Number 4 on a list of 2 grows it to 5; entries 2 and 3 stay empty, and Play ignores
        // them.
        if (static_cast<size_t>(number) >= anims_.size())
            anims_.resize(static_cast<size_t>(number) + 1);
        anim->ReadXml(*child);
        anim->SetCycle(cycle);
        anim->SetUpdateOffset(updateOffset);
        anims_[static_cast<size_t>(number)] = anim;
    }

    Play(autoPlay);
}

} // namespace zo

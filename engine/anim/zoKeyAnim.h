#pragma once
#include "base/xPropertyText.h"
#include "base/xStr.h"
#include "base/xml/xXmlDocument.h"
#include "engine/anim/zoAnim.h"
#include "engine/anim/zoAnimKey.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace zo {

// A curve over a list of keys of kind K, in the order they were read or added. Nothing
// sorts them: the search relies on times that never decrease.
template <class T, class K>
class KeyAnim : public x::ImplementType<KeyAnim<T, K>, Anim<T>> {
public:
    // The bytes one saved key takes: time and value, and a Bezier key's two control points.
    static constexpr uint32_t kSavedKeyBytes =
        static_cast<uint32_t>(sizeof(float) + sizeof(T) * (std::is_base_of_v<BezierKey<T>, K> ? 3 : 1));

    // Finds the span that holds the time and blends its two keys; one key gives its value
    // at every time, no keys leave out as it is.
    void Evaluate(T& out, float time) const override
    {
        const size_t n = keys.size();
        if (n == 0)
            return;
        if (n == 1) {
            out = keys[0].value;
            return;
        }
        size_t lo = 0;
        size_t hi = n - 1;
        while (hi - lo > 1) {
            const size_t mid = (lo + hi) / 2;
            if (time < keys[mid].time)
                hi = mid;
            else
                lo = mid;
        }
        const float span = keys[hi].time - keys[lo].time;
        if (span == 0) {
            // Two keys at one moment: the later one holds from there on.
            out = keys[hi].value;
            return;
        }
        float s = (time - keys[lo].time) / span;
        if (s < 0)
            s = 0;
        else if (s > 1)
            s = 1;
        Interpolate(out, keys[lo], keys[hi], s);
    }

    // The time of the last key, not the span from the first.
    float GetLength() const override { return keys.empty() ? 0.0f : keys.back().time; }

    // Flags, key count, keys. The count is checked against what the stream still holds.
    void ReadBinary(x::Stream& stream) override
    {
        Anim<T>::ReadBinary(stream);
        const uint32_t count = stream.ReadCount(kSavedKeyBytes);
        keys.resize(count);
        for (K& key : keys)
            key.ReadBinary(stream);
        PreCalc();
    }

    void WriteBinary(x::Stream& stream) override
    {
        Anim<T>::WriteBinary(stream);
        stream.WritePackedCount(static_cast<uint32_t>(keys.size()));
        for (K& key : keys)
            key.WriteBinary(stream);
    }

    // Every child is one "key" appended to the list. The curve tag's own attributes are
    // left to its player.
    void ReadXml(const x::xml::Tag& tag) override
    {
        for (const x::H<x::xml::Tag>& child : tag.children) {
            if (child->name != u"key") {
                x::xml::ErrorTagExpected(*child, u"key");
                continue;   // an element built in code raises nothing: it is skipped
            }
            keys.emplace_back();
            ReadKeyXml(*child, keys.back());
        }
        PreCalc();
    }

    virtual void ReduceKeys(float tolerance) { (void)tolerance; }
    virtual void PreCalc() {}

    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(x::TypedName<T>(u"KeyAnim") + u"__" + K::GetStaticClass()->GetName(), &x::NewObject<KeyAnim>);
        cls.AddChildRecordList(u"keys", &KeyAnim::keys);
    }

    std::vector<K> keys;

protected:
    // The blend of the span's two keys at s in [0, 1]; a plain key curve has none.
    virtual void Interpolate(T& out, const K& a, const K& b, float s) const
    {
        (void)out;
        (void)a;
        (void)b;
        (void)s;
    }

    virtual void ReadKeyXml(const x::xml::Tag& tag, K& key)
    {
        for (const x::xml::Attribute& attribute : tag.attributes)
            if (!ReadKeyAttribute(attribute, key))
                x::xml::ErrorUnknownAttribute(attribute);
    }

    virtual bool ReadKeyAttribute(const x::xml::Attribute& attribute, K& key)
    {
        if (attribute.name == u"time") {
            key.time = x::ToFloat(attribute.value.c_str());
            return true;
        }
        if (attribute.name == u"value") {
            x::FromText(key.value, attribute.value);
            return true;
        }
        return false;
    }
};

} // namespace zo

#pragma once
// The reflected services whose state the settings file keeps.
#include "base/xClassBuilder.h"
#include "base/xContext.h"
#include "tests/base/AllValues.h"

namespace fuzz {

// A service with a value of every type, as a renderer keeps its options.
class Options : public x::ManipulatedSingleton<Options> {
public:
    test::AllValues values;
    float gamma = 1.0f;
    int32_t quality = 2;
    std::u16string folder = u"effects";
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"FuzzOptions", &x::NewObject<Options>);
        cls.AddPublicProperty(u"Gamma", &Options::gamma);
        cls.AddPublicProperty(u"Quality", &Options::quality);
        cls.AddPublicProperty(u"Folder", &Options::folder);
        cls.AddChildObject(u"Values", &Options::values);
    }
};

class Sounds : public x::ManipulatedSingleton<Sounds> {
public:
    float volume = 1.0f;
    bool mute = false;
    static void DescribeClass(x::StdClass& cls)
    {
        cls.Register(u"FuzzSounds", &x::NewObject<Sounds>);
        cls.AddPublicProperty(u"Volume", &Sounds::volume);
        cls.AddPublicProperty(u"Mute", &Sounds::mute);
    }
};

} // namespace fuzz

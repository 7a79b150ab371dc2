// The classes of initializers, operators, forces and shapes as a description names them:
// bases, which may be created, and the members with their editor texts.
#include "base/xReflection.h"
#include "base/xStr.h"
#include "engine/particles/zoSuperParticleSystem.h"

#include <gtest/gtest.h>

TEST(ParticleBehaviourClasses, NamesBasesAndCreation)
{
    // A null base means that no ancestry is checked. Creatable is false for classes that are
    // registered but serve only as bases, such as Force and PositionInitializer.
    const struct {
        const char16_t* name;
        const char16_t* base;
        bool creatable;
    } cases[] = {
        {u"ColorInitializer", u"ParticleInitializer", true},
        {u"OrientationInitializer", u"ParticleInitializer", true},
        {u"SpeedInitializer", u"ParticleInitializer", true},
        {u"PositionInitializer", u"ParticleInitializer", false},
        {u"VolumePositionInitializer", u"PositionInitializer", true},
        {u"SurfacePositionInitializer", u"PositionInitializer", true},
        {u"PivotPositionInitializer", u"PositionInitializer", true},
        {u"ScaleInitializer", u"ParticleInitializer", true},
        {u"ScaleOperator", u"ParticleOperator", true},
        {u"ColorOperator", u"ParticleOperator", true},
        {u"ForceOperator", u"ParticleOperator", true},
        {u"BubleMotionOperator", u"ParticleOperator", true},
        {u"Force", nullptr, false},
        {u"OmniForce", u"Force", true},
        {u"DirectForce", u"Force", true},
        {u"FacingShape", u"ParticleShape", true},
        {u"TickShape", u"ParticleShape", true},
        {u"MeshShape", u"ParticleShape", true},
    };
    x::ClassRegistry& registry = x::ClassRegistry::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(x::ToNarrow(c.name));
        x::Class* cls = registry.FindClass(c.name);
        // Stops the test here, because the class is dereferenced right below.
        ASSERT_NE(cls, nullptr);
        if (c.base) {
            // The base is looked up by name as well, so it must be registered even where it has no
            // row of its own, as with ParticleInitializer.
            EXPECT_TRUE(cls->IsKindOf(registry.FindClass(c.base)));
        }
        // For a class that cannot be created the registry returns null rather than failing. The
        // handle releases a created object at the end of each round.
        x::H<x::ManipulatedObject> made(registry.CreateObject(c.name));
        EXPECT_EQ(made != nullptr, c.creatable);
    }
}

TEST(ParticleBehaviourClasses, MembersWithTheirDescriptions)
{
    // The kind selects the checks. A kProperty is found by FindProperty and its description
    // compared; the other two are found by FindChildProperty, and a kChild must also have an Add
    // method.
    enum Kind { kProperty, kChild, kEmbedded };
    // An empty description is a real expectation, that the member has no editor text. Null is for
    // child and embedded rows, whose descriptions the loop does not compare, so a kProperty row
    // must never hold null.
    const struct {
        const char16_t* cls;
        const char16_t* member;
        Kind kind;
        const char16_t* description;
    } cases[] = {
        {u"ColorInitializer", u"MinColor", kProperty, u""},
        {u"ColorInitializer", u"MaxColor", kProperty, u""},
        {u"OrientationInitializer", u"Orientation", kProperty, u""},
        {u"OrientationInitializer", u"OrientVariation", kProperty, u"Variation of orientation (%)"},
        {u"OrientationInitializer", u"AngularSpeed", kProperty, u""},
        {u"OrientationInitializer", u"AngSpeedVariation", kProperty, u"Variation of speed (%)"},
        {u"SpeedInitializer", u"Longitude", kProperty, u"Horizontal angle (0..360 degrees)"},
        {u"SpeedInitializer", u"Latitude", kProperty, u"Vertical angle (0..360 degrees)"},
        {u"SpeedInitializer", u"LongitudeVariation", kProperty, u"Horizontal angle variation (0..+180 degrees)"},
        {u"SpeedInitializer", u"LatitudeVariation", kProperty, u"Vertical angle variation (0..+180 degrees)"},
        {u"SpeedInitializer", u"Speed", kProperty, u"Speed"},
        {u"SpeedInitializer", u"SpeedVariation", kProperty, u"Speed variation (%)"},
        {u"VolumePositionInitializer", u"Object", kChild, nullptr},
        {u"ScaleInitializer", u"ScaleFactor", kEmbedded, nullptr},
        {u"ScaleOperator", u"Anim", kChild, nullptr},
        {u"ColorOperator", u"Anim", kChild, nullptr},
        {u"ForceOperator", u"Forces", kChild, nullptr},
        {u"OmniForce", u"Force", kProperty, u""},
        {u"OmniForce", u"MinDist", kProperty, u""},
        {u"OmniForce", u"MaxDist", kProperty, u""},
        {u"OmniForce", u"CheckDist", kProperty, u""},
        {u"OmniForce", u"Pivot", kProperty, u""},
        {u"DirectForce", u"Plane", kEmbedded, nullptr},
        {u"BubleMotionOperator", u"AxisCount", kProperty, u""},
        {u"BubleMotionOperator", u"Amplitude", kEmbedded, nullptr},
        {u"BubleMotionOperator", u"Period", kEmbedded, nullptr},
        {u"FacingShape", u"Material", kChild, nullptr},
        {u"TickShape", u"Size", kProperty, u""},
        {u"MeshShape", u"FileName", kProperty, u""},
    };
    for (const auto& c : cases) {
        // A failure is reported with both names, for example ScaleOperator.Anim. Member names are
        // looked up within their class, so OmniForce can have a property called Force although a
        // class has that name too.
        SCOPED_TRACE(x::ToNarrow(c.cls) + "." + x::ToNarrow(c.member));
        x::Class* cls = x::ClassRegistry::Instance().FindClass(c.cls);
        ASSERT_NE(cls, nullptr);
        if (c.kind == kProperty) {
            x::ClassProperty* property = cls->FindProperty(c.member);
            ASSERT_NE(property, nullptr);
            EXPECT_EQ(property->GetDescription(), c.description);
        } else {
            // Not fatal, unlike the property lookup above, because the result is not dereferenced
            // here.
            EXPECT_NE(cls->FindChildProperty(c.member), nullptr);
            if (c.kind == kChild) {
                // The method name is built from the member name: Anim needs AddAnim and Forces
                // needs AddForces. Embedded members such as ScaleFactor are not asked for one.
                EXPECT_NE(cls->FindMethod(u"Add" + std::u16string(c.member)), nullptr);
            }
        }
    }
    // Child members can have editor texts too, which the loop does not compare, so this one is
    // checked by itself. The class is known to exist, since the loop stops the test when a lookup
    // of it fails.
    const x::Class* scale = x::ClassRegistry::Instance().FindClass(u"ScaleOperator");
    EXPECT_EQ(scale->FindChildProperty(u"Anim")->GetDescription(), u"Scale change animation");
}

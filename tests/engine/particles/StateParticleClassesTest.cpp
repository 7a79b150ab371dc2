// The classes a description of state particles is written in: names, bases, which of
// them a description may create, and the members the property editor shows.
#include "base/xReflection.h"
#include "base/xStr.h"
#include "engine/particles/zoSuperParticleSystem.h"

#include <gtest/gtest.h>

// Each row is looked up in the registry by name, compared with its base, then created by name. The
// creatable column is the expected outcome of that creation: ParticleTransition must give null,
// while AgeTransition, two steps further down the same family, must give an object. A class that
// becomes creatable, or stops being so, needs its row changed here.
TEST(StateParticleClasses, NamesBasesAndCreation)
{
    struct Case {
        const char16_t* name;
        // Null skips the base check, so such a row makes no statement about what the class derives
        // from.
        const char16_t* base;
        bool creatable;
    } cases[] = {
        {u"ParticleState", u"RenderQueueElement", true},
        {u"SuperParticleSystem", u"ParticleSystem", true},
        {u"ParticleTransition", nullptr, false},
        {u"ConditionalParticleTransition", u"ParticleTransition", false},
        {u"AgeTransition", u"ConditionalParticleTransition", true},
        {u"CollisionTransition", u"ConditionalParticleTransition", true},
        {u"TrailSpawn", u"ConditionalParticleTransition", true},
        {u"ParticleBirth", u"ParticleTransition", false},
        {u"TimeBirth", u"ParticleBirth", true},
        {u"EventBirth", u"ParticleBirth", true},
        {u"IParticleDeflector", nullptr, false},
        {u"ParticleDeflector", u"IParticleDeflector", true},
        {u"ParticleDeflectorGroup", u"IParticleDeflector", true},
        {u"IParticleSpawner", nullptr, false},
        {u"ParticleSpawner", u"IParticleSpawner", true},
        {u"ParamObject", nullptr, false},
        {u"ParamBox", u"ParamObject", true},
        {u"ParamSphere", u"ParamObject", true},
        {u"ParamPlane", u"ParamObject", true},
        {u"ParamRect", u"ParamPlane", true},
        {u"ParticleInitializer", nullptr, false},
        {u"ParticleOperator", nullptr, false},
        {u"ParticleShape", nullptr, false},
    };
    x::ClassRegistry& registry = x::ClassRegistry::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(x::ToNarrow(c.name));
        x::Class* cls = registry.FindClass(c.name);
        // This has to be a fatal check because cls is dereferenced below. It ends the whole test,
        // so the rows after a missing class are not looked at in that run.
        ASSERT_NE(cls, nullptr);
        if (c.base) {
            // The question is whether the class is a kind of the base, not whether the base is its
            // immediate parent.
            EXPECT_TRUE(cls->IsKindOf(registry.FindClass(c.base)));
        }
        x::H<x::ManipulatedObject> made(registry.CreateObject(c.name));
        EXPECT_EQ(made != nullptr, c.creatable);
        if (made) {
            // Compared by pointer: the object must report the very Class the registry found by
            // name, not just one that carries an equal name.
            EXPECT_EQ(made->GetClass(), cls);
        }
    }
}

// The description column also picks the kind of lookup. A row with a text must be a plain property
// found by FindProperty, as Rate of TimeBirth is; a row with null must be a child property with an
// add method, as Births of SuperParticleSystem is.
TEST(StateParticleClasses, MembersWithTheirDescriptions)
{
    struct Case {
        const char16_t* cls;
        const char16_t* member;
        const char16_t* description;   // null: a child or child list with its add method
    } cases[] = {
        {u"AgeTransition", u"MaxAge", u"In seconds"},
        {u"AgeTransition", u"Spawner", nullptr},
        {u"AgeTransition", u"DestState", nullptr},
        {u"AgeTransition", u"RemoveParticle", u""},
        {u"CollisionTransition", u"SpawnOnCollisionNumber", u"Spawn children on specified collision number"},
        {u"CollisionTransition", u"IsDeleteParent", u"Need to delete parent"},
        {u"CollisionTransition", u"IsSpawnOnEachCollision", u"Spawn children on each collision"},
        {u"CollisionTransition", u"MaxCollisionNumber", u"Max number of collisions (0 - infinite)"},
        {u"CollisionTransition", u"Deflector", nullptr},
        {u"TrailSpawn", u"TrailType", u"0 - Time trail; 1 - Distance trail"},
        {u"TrailSpawn", u"TrailNumber", u"Particle trails number"},
        {u"TrailSpawn", u"Value", u"This parameter characterise time or distance value. It depend of trail type"},
        {u"TimeBirth", u"Rate", u"Particles per second"},
        {u"ParticleSpawner", u"Spawnable", u"(0..1) - part of parents that need to spawn children"},
        {u"ParticleSpawner", u"DivergenceSpeed", u"Divergence of speed direction (0..180 degrees)"},
        {u"ParticleDeflector", u"RestitutionCoef", u""},
        {u"ParticleDeflector", u"Collider", nullptr},
        {u"ParticleDeflectorGroup", u"Deflectors", nullptr},
        {u"ParamRect", u"Angle", u"Rotation of rectangle around normal of it's plane (degrees)"},
        {u"ParamRect", u"Normal", u""},
        {u"ParamRect", u"Pivot", u""},
        {u"ParticleState", u"MaxParticles", u""},
        {u"SuperParticleSystem", u"DebugRenderEnable", u""},
        {u"SuperParticleSystem", u"Births", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(x::ToNarrow(c.cls) + "." + x::ToNarrow(c.member));
        x::Class* cls = x::ClassRegistry::Instance().FindClass(c.cls);
        ASSERT_NE(cls, nullptr);
        if (c.description) {
            x::ClassProperty* property = cls->FindProperty(c.member);
            // Fatal because the next line reads the description through this pointer.
            ASSERT_NE(property, nullptr);
            // The wording is part of what is checked, spelling included, so a description edited
            // in the class has to be edited in the table too.
            EXPECT_EQ(property->GetDescription(), c.description);
        } else {
            EXPECT_NE(cls->FindChildProperty(c.member), nullptr);
            // The method name is "Add" and the member name unchanged, plural included: Deflectors
            // gives AddDeflectors, Collider gives AddCollider.
            EXPECT_NE(cls->FindMethod(u"Add" + std::u16string(c.member)), nullptr);
        }
    }
    // These three are looked up apart from the table because a null row would also demand an add
    // method, and here only the child property is required.
    x::Class* spawner = x::ClassRegistry::Instance().FindClass(u"ParticleSpawner");
    for (const char16_t* embedded : {u"Offspring", u"InheritSpeed", u"InheritScale"})
        EXPECT_NE(spawner->FindChildProperty(embedded), nullptr) << x::ToNarrow(embedded);
}

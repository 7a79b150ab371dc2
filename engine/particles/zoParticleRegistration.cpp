/*
 * Registers the particle layer's classes during static initialization and connects two surface
 * lookups to the code that needs them. One global's initializer runs the whole list, so no other
 * code has to call it. The two lookups fetch the current manager or map on each call and give a
 * fixed answer when there is none. They can therefore be installed this early and stay in place
 * while the objects behind them come and go.
 */
#include "engine/devices/zoSurfacePropertiesMap.h"
#include "engine/frame/zoResourceControl.h"
#include "engine/particles/zoParamBox.h"
#include "engine/particles/zoParamRect.h"
#include "engine/particles/zoParamSphere.h"
#include "engine/particles/zoParticleBirth.h"
#include "engine/particles/zoParticleForce.h"
#include "engine/particles/zoParticleInitializer.h"
#include "engine/particles/zoParticleInitializerPosition.h"
#include "engine/particles/zoParticleInitializerSpeed.h"
#include "engine/particles/zoParticleOperator.h"
#include "engine/particles/zoParticleOperatorBubble.h"
#include "engine/particles/zoParticleShape.h"
#include "engine/particles/zoParticleShapeMesh.h"
#include "engine/particles/zoParticleSystemNode.h"
#include "engine/particles/zoParticleTransitionKinds.h"
#include "engine/particles/zoParticleTransitionTrail.h"
#include "engine/particles/zoSuperParticleSystem.h"
#include "engine/particles/zoSmokeParticleSystem.h"
#include "engine/particles/zoSpriteNode.h"
#include "engine/particles/zoSurfaceProps.h"
#include "engine/scene/collision/ceSurfaceProps.h"
#include "engine/scene/sff/zoSffChunkID.h"

namespace zo {

namespace {

// The collision meshes' surface names, through the process's surface-property manager.
class ManagerForCollision : public ce::SurfaceProps {
public:
    // Answers -1 when there is no manager, so callers have to accept an id that stands for no
    // surface.
    int GetId(const std::u16string& name) const override
    {
        SurfacePropsManager* manager = GetSurfacePropsManager();
        return manager ? manager->GetSurfaceId(name) : -1;
    }
    // Without a manager every id has the name "Default", whatever its value.
    std::u16string GetName(int id) const override
    {
        SurfacePropsManager* manager = GetSurfacePropsManager();
        return manager ? manager->GetSurfaceName(id) : u"Default";
    }
};

// The textures' surface ids, through the process's surface-property map.
class MapForTextures : public SurfacePropertiesMap {
public:
    int32_t Find(const std::u16string& textureName) const override
    {
        SurfacePropsMap* map = GetSurfacePropsMap();
        if (!map)
            return -1;
        // The name may belong to no resource, or to one that is not a texture. The cast gives null
        // in both cases, and the map is then asked with the name and a null texture.
        Resource* resource = ResourceControl::Instance() ? ResourceControl::Instance()->Find(textureName) : nullptr;
        return map->GetSurfaceId(textureName, dynamic_cast<Texture*>(resource));
    }
};

// Defined above `registered` because globals in one source file are initialized from top to
// bottom, and both addresses are handed out during its initialization. They last as long as the
// program, so the receivers can keep plain pointers.
ManagerForCollision managerForCollision;
MapForTextures mapForTextures;

// The particle layer's classes in one fixed order before the program's entry.
void RegisterParticleClasses()
{
    // The returned class is dropped; the call is made for its effect alone. A new particle class
    // needs its own line in this list.
    Particle::GetStaticClass();
    ParticleSystem::GetStaticClass();
    MobileParticleSystem::GetStaticClass();
    SmokeParticleSystem::GetStaticClass();
    ParticleSystemNode::GetStaticClass();
    SpriteNode::GetStaticClass();
    XMLSurfacePropsManager::GetStaticClass();
    Effector::GetStaticClass();
    PropsEffect::GetStaticClass();
    SoundEffect::GetStaticClass();
    ParticleEffect::GetStaticClass();
    SurfacesBinder::GetStaticClass();
    XMLSurface::GetStaticClass();
    SurfaceProps::GetStaticClass();
    // The super particle system and what its descriptions hold.
    ParamObject::GetStaticClass();
    ParamBox::GetStaticClass();
    ParamSphere::GetStaticClass();
    ParamPlane::GetStaticClass();
    ParamRect::GetStaticClass();
    IParticleSpawner::GetStaticClass();
    ParticleSpawner::GetStaticClass();
    IParticleDeflector::GetStaticClass();
    ParticleDeflector::GetStaticClass();
    ParticleDeflectorGroup::GetStaticClass();
    // The bases shown here go ahead of the classes built on them: ParticleInitializer before
    // SpeedInitializer, and ParticleOperator before the scale, colour, force and bubble operators.
    // Keep that when adding a line.
    ParticleInitializer::GetStaticClass();
    ParticleOperator::GetStaticClass();
    ParticleShape::GetStaticClass();
    ParticleState::GetStaticClass();
    ParticleTransition::GetStaticClass();
    ConditionalParticleTransition::GetStaticClass();
    AgeTransition::GetStaticClass();
    CollisionTransition::GetStaticClass();
    TrailSpawn::GetStaticClass();
    ParticleBirth::GetStaticClass();
    TimeBirth::GetStaticClass();
    EventBirth::GetStaticClass();
    SuperParticleSystem::GetStaticClass();
    // Initializers, operators, forces and shapes of the states.
    ColorInitializer::GetStaticClass();
    OrientationInitializer::GetStaticClass();
    SpeedInitializer::GetStaticClass();
    PositionInitializer::GetStaticClass();
    VolumePositionInitializer::GetStaticClass();
    SurfacePositionInitializer::GetStaticClass();
    PivotPositionInitializer::GetStaticClass();
    ScaleInitializer::GetStaticClass();
    ScaleOperator::GetStaticClass();
    ColorOperator::GetStaticClass();
    ForceOperator::GetStaticClass();
    Force::GetStaticClass();
    OmniForce::GetStaticClass();
    DirectForce::GetStaticClass();
    BubleMotionOperator::GetStaticClass();
    FacingShape::GetStaticClass();
    TickShape::GetStaticClass();
    MeshShape::GetStaticClass();
    // The lookups are installed once all the classes above have been asked for.
    ce::SetSurfaceProps(&managerForCollision);
    SetSurfacePropertiesMap(&mapForTextures);
}

// The comma operator drops the empty result of the call and gives true, which lets a function
// without a result run as an initializer. C++ fixes no order between the globals of different
// source files, so code reached from here must not count on a global elsewhere that still waits
// for its constructor. Nothing in this file can be named from outside, so in a static library the
// linker would leave it out unless told to keep it, and the registration would not run.
const bool registered = (RegisterParticleClasses(), true);

} // namespace

} // namespace zo

/*
 * Owns the three camera manipulators and the collision statistics, and offers them to the program
 * state as its scene service. Create and Release bound their life; in between, the input calls
 * feed the free-fly and arc-ball manipulators, and ApplyCamera turns the result into the frame's
 * view. Particle calls are passed on to whatever SetStateParticles last stored.
 */
#include "engine/scene/zoCameraManipulators.h"

#include "base/xSmartPtr.h"
#include "engine/devices/zoStateServices.h"
#include "engine/scene/collision/ceStatistics.h"
#include "engine/scene/zoArcBallCameraManipulator.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoFlyAroundCameraManipulator.h"
#include "engine/scene/zoFreeFlyCameraManipulator.h"

namespace zo {

namespace {

x::H<FreeFlyCameraManipulator> g_freeFly;
x::H<FlyAroundCameraManipulator> g_flyAround;
x::H<ArcBallCameraManipulator> g_arcBall;
// Not owned: whoever sets it must clear it with null before the object dies. One set after Create
// does not get its own Create call from here.
StateParticles* g_particles = nullptr;

// The program state's frame reaches the scene layer, and through it the particle layer,
// through this.
class SceneStateServices : public StateScene {
public:
    void Create() override
    {
        g_freeFly = new FreeFlyCameraManipulator;
        g_flyAround = new FlyAroundCameraManipulator;
        g_arcBall = new ArcBallCameraManipulator;
        ce::statistics = new ce::Statistics;
        if (g_particles)
            g_particles->Create();
    }
    void Release() override
    {
        // The particle layer is released first, while the manipulators and statistics still exist.
        if (g_particles)
            g_particles->Release();
        g_freeFly = nullptr;
        g_flyAround = nullptr;
        g_arcBall = nullptr;
        ce::statistics = nullptr;
    }
    void UpdateFreeFly() override
    {
        if (g_freeFly)
            g_freeFly->ReadInput();
    }
    void UpdateArcBall() override
    {
        if (g_arcBall)
            g_arcBall->ReadInput();
    }
    void ApplyCamera() override
    {
        // The order matters: the manipulators run one after another, so a later one can replace
        // the view an earlier one set. The free-fly one is given the view as it stands after the
        // fly-around one, or the identity without a camera.
        if (g_flyAround) {
            g_flyAround->Update();
            g_flyAround->Apply();
        }
        if (g_freeFly) {
            g_freeFly->Update(Camera::current ? Camera::current->GetView() : x::Matrix4x4::Identity);
            g_freeFly->Apply();
        }
        if (g_arcBall) {
            g_arcBall->Update();
            g_arcBall->Apply();
        }
        // Comes last because this is what hands the finished matrices to the device.
        if (Camera::current)
            Camera::current->Apply();
    }
    void ResetCollisionStatistics() override
    {
        if (ce::statistics)
            ce::statistics->Reset();
    }
    void PrintCollisionStatistics() override
    {
        if (ce::statistics)
            ce::statistics->Print();
    }
    int32_t GetLiveParticles() const override { return g_particles ? g_particles->GetLive() : 0; }
    void UpdateParticles() override
    {
        if (g_particles)
            g_particles->Update();
    }
};

SceneStateServices& TheSceneState()
{
    // Built on first use and the same object ever after, which lets the disconnect compare
    // addresses.
    static SceneStateServices services;
    return services;
}

} // namespace

FreeFlyCameraManipulator* GetFreeFlyCameraManipulator() { return g_freeFly.GetPtr(); }
FlyAroundCameraManipulator* GetFlyAroundCameraManipulator() { return g_flyAround.GetPtr(); }
ArcBallCameraManipulator* GetArcBallCameraManipulator() { return g_arcBall.GetPtr(); }

void SetStateParticles(StateParticles* particles) { g_particles = particles; }

void ConnectSceneStateServices() { GetStateServices().scene = &TheSceneState(); }

void DisconnectSceneStateServices()
{
    // Leaves another service alone if one has since taken the place.
    if (GetStateServices().scene == &TheSceneState())
        GetStateServices().scene = nullptr;
}

} // namespace zo

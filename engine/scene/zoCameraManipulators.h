#pragma once
#include <cstdint>

namespace zo {

class ArcBallCameraManipulator;
class FlyAroundCameraManipulator;
class FreeFlyCameraManipulator;

// The process's three camera manipulators: made by the program state with itself and
// released with it; null at other times.
FreeFlyCameraManipulator* GetFreeFlyCameraManipulator();
FlyAroundCameraManipulator* GetFlyAroundCameraManipulator();
ArcBallCameraManipulator* GetArcBallCameraManipulator();

// Puts the scene layer's side of the program state in place (and takes it away again):
// the manipulators with their input and camera phases, and the collision statistics.
void ConnectSceneStateServices();
void DisconnectSceneStateServices();

// The particle layer's part of the same services, which that layer (above this one) puts
// in place; null takes it away.
class StateParticles {
public:
    virtual ~StateParticles() = default;
    virtual void Create() = 0;
    virtual void Release() = 0;
    virtual void Update() = 0;
    virtual int32_t GetLive() const = 0;
};
void SetStateParticles(StateParticles* particles);

} // namespace zo

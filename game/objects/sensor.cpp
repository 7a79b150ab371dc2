/*
 * Turns contact notifications into a short-lived logic value. Init hangs the sensor under the game
 * object that receives contacts, Notify finds the game object behind the touching node, and
 * CheckContact filters it and calls Fire. Fire only stores the frame number; the value expires
 * when GetValue compares that number with the current frame.
 */
#include "game/objects/sensor.h"

#include "engine/frame/zoProgram.h"
#include "engine/scene/zoNode.h"
#include "game/objects/actor.h"

namespace g {

namespace {

uint32_t SensorFrameNumber()
{
    const zo::Program* program = zo::GetProgram();
    // Without a program the number stays 0, so a sensor fired then does not expire.
    return program ? program->frameCount : 0;
}

} // namespace

void Sensor::OnLoaded() { boundNode_ = zo::Node::loadingNode; }

void Sensor::Init()
{
    if (Collider) {
        Collider->AddChild(this);
        return;
    }
    if (zo::Node* node = boundNode_.Get())
        if (auto* actor = x::DynamicCast<Actor>(node->GetNodeControl()))
            actor->AddChildToColliderObjects(this);
}

bool Sensor::Notify(const x::Notification& notification)
{
    if (notification.GetKind() != kContactNotification)
        return false;
    GameObject* toucher = nullptr;
    if (auto* object = dynamic_cast<x::ManipulatedObject*>(notification.object))
        if (zo::Node* node = x::DynamicCast<zo::Node>(object))
            toucher = x::DynamicCast<GameObject>(node->GetNodeControl());
    // A contact counts as handled even if no game object touched or the filters turn it down.
    CheckContact(toucher);
    return true;
}

void Sensor::CheckContact(GameObject* object)
{
    if (!object)
        return;
    // Goes up one level only; a parent's own parent is not considered.
    if (GameObject* parent = object->GetParent())
        object = parent;
    if (!InputClass.empty() && object->GetClass()->GetName() != InputClass)
        return;
    if (!InputName.empty() && object->Name != InputName)
        return;
    // An object that is no state machine passes this test, whatever StateName says.
    if (!StateName.empty())
        if (auto* machine = x::DynamicCast<IStateMachine>(object)) {
            const float weight = machine->GetStateWeight(StateName);
            if (!(BottomThreshold <= weight && weight <= TopThreshold))
                return;
        }
    Fire();
}

void Sensor::Fire()
{
    fired_ = true;
    firedFrame_ = SensorFrameNumber();
}

bool Sensor::GetValue()
{
    // Fired in frame 10, it is true in frames 10 and 11 and cleared in 12, where the difference is
    // 2. The unsigned subtraction also holds when the counter wraps.
    if (SensorFrameNumber() - firedFrame_ > 1)
        fired_ = false;
    return fired_;
}

void Sensor::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"Sensor", &x::NewObject<Sensor>);
    cls.AddChildHandle(u"Collider", &Sensor::Collider);
    cls.AddPublicProperty(u"InputClass", &Sensor::InputClass);
    cls.AddPublicProperty(u"InputName", &Sensor::InputName);
    cls.AddPublicProperty(u"StateName", &Sensor::StateName);
    cls.AddPublicProperty(u"TopThreshold", &Sensor::TopThreshold);
    cls.AddPublicProperty(u"BottomThreshold", &Sensor::BottomThreshold);
}

} // namespace g

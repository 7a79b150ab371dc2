#pragma once
#include "base/xSmartPtr.h"
#include "game/objects/logic_interfaces.h"

#include <cstdint>
#include <string>

namespace zo {
class Node;
}

namespace g {

// The kind of a contact: its object is the node that touched.
constexpr uint32_t kContactNotification = 0x10001;

class ContactNotification : public x::Notification {
public:
    using x::Notification::Notification;
    uint32_t GetKind() const override { return kContactNotification; }
};

// True for the frame of a matching contact and the one after. It watches the game objects
// on colliding nodes, as their child: the Collider's, or else those of the actor on the
// node it was loaded for. A touching object (judged by its parent when it has one) must
// have InputClass and InputName when they are given, and a touching machine must weigh
// StateName between the thresholds.
class Sensor : public x::ImplementType<Sensor, ILogicElement> {
public:
    using x::ImplementType<Sensor, ILogicElement>::ImplementType;

    // The node whose props file is being read is the one the sensor belongs to.
    void OnLoaded() override;
    void Init() override;
    // Contacts only; every other kind is refused and not passed on.
    bool Notify(const x::Notification& notification) override;
    bool GetValue() override;
    void Fire() override;

    void CheckContact(GameObject* object);
    zo::Node* GetBoundNode() const { return boundNode_.Get(); }

    static void DescribeClass(x::StdClass& cls);

    x::H<GameObject> Collider;
    std::u16string InputClass;
    std::u16string InputName;
    std::u16string StateName;
    float TopThreshold = 1.0f;
    float BottomThreshold = 0.1f;

private:
    x::WH<zo::Node> boundNode_;
    bool fired_ = false;
    uint32_t firedFrame_ = 0;
};

} // namespace g

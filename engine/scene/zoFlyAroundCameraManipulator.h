#pragma once
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "engine/scene/sff/zoMoveTrail.h"
#include "engine/scene/zoPositionSmoother.h"

namespace zo {

class Node;

// A camera that looks from one scene node at another, the up direction towards a third
// node when one is bound. The smoothers start disabled, so the view follows the nodes
// exactly; the nodes are held weakly and the camera stops when one of them goes.
class FlyAroundCameraManipulator : public x::RefCount {
public:
    FlyAroundCameraManipulator();
    ~FlyAroundCameraManipulator() override = default;

    virtual void Update();
    virtual void Apply();
    virtual void SetEyeNode(Node* node);
    virtual void SetTargetNode(Node* node);
    virtual void SetUpNode(Node* node);
    virtual Node* GetEyeNode() const;
    virtual Node* GetTargetNode() const;
    virtual Node* GetUpNode() const;
    virtual PositionSmoother* GetEyeSmoother() { return &eyeSmoother_; }
    virtual PositionSmoother* GetTargetSmoother() { return &targetSmoother_; }
    virtual PositionSmoother* GetUpSmoother() { return &upSmoother_; }

    const x::Matrix4x4& GetView() const { return view_; }
    // Where the eye has been while its position was shown.
    const MoveTrail& GetTrail() const { return *trail_; }

private:
    bool IsBound() const;

    PositionSmoother eyeSmoother_;
    PositionSmoother targetSmoother_;
    PositionSmoother upSmoother_;
    x::Matrix4x4 view_;
    x::WH<Node> eyeNode_;
    x::WH<Node> targetNode_;
    x::WH<Node> upNode_;
    x::H<MoveTrail> trail_;
};

} // namespace zo

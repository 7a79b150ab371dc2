#pragma once
#include "engine/anim/zoMatrixC.h"

namespace zo {
class Node;
}

namespace g {

// The matrix controller through which game code moves a node: a MatrixC (saved and
// loaded as one) that never counts as static, so its node and everything below it are
// treated as moving.
class GameObjMatrixControl : public zo::MatrixC {
public:
    bool IsStatic() const override { return false; }
};

// Takes the node over: a new GameObjMatrixControl holding the node's current matrix
// becomes its controller. Null, with the node unchanged, when it has no controller.
GameObjMatrixControl* TakeOverNode(zo::Node* node);

} // namespace g

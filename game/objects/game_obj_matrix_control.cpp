/*
 * Replaces a node's controller with one that game code drives, carrying the matrix over so that
 * the node stays where it is.
 */
#include "game/objects/game_obj_matrix_control.h"

#include "engine/scene/zoNode.h"

namespace g {

GameObjMatrixControl* TakeOverNode(zo::Node* node)
{
    zo::MatrixC* old = node ? node->GetControl() : nullptr;
    if (!old)
        return nullptr;
    // Copied by value first, since the old controller may be gone once SetControl has replaced it.
    const x::Matrix4x4 matrix = old->GetMatrix();
    x::H<GameObjMatrixControl> control(new GameObjMatrixControl);
    node->SetControl(control.GetPtr());
    control->SetMatrix(matrix);
    return control.GetPtr();
}

} // namespace g

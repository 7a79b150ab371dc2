/*
 * Turns chunk ids into the names that error texts show. IdToString scans a constant table and
 * falls back to the number, so an id read from a damaged file gets a text as well. The reader's
 * chunk errors start with the result.
 */
#include "engine/scene/sff/zoSffChunkID.h"

#include "base/xException.h"
#include "base/xCodePage.h"
#include "base/xStr.h"


namespace zo {

namespace {

// One row of the table. The name points at a literal, so it stays valid for the whole run;
// IdToString returns a string of its own made from it.
struct ChunkName {
    uint16_t id;
    const char16_t* name;
};

// Ascending by id. 205 and 206 (the visible-set node and its data) have no name.
constexpr ChunkName kChunkNames[] = {
    { UndefinedID,            u"#Undefined" },
    { ReferenceID,            u"#Reference" },
    { CloseID,                u"#Close" },
    { NameID,                 u"#Name" },
    { PropertiesID,           u"#Properties" },
    { VisibleRangeID,         u"#Visible range" },
    { AttributesID,           u"#Attributes" },
    { SceneID,                u"#Scene" },
    { NodeID,                 u"#Node" },
    { MeshNodeID,             u"#MeshNode" },
    { BoneNodeID,             u"#BoneNode" },
    { SplineNodeID,           u"#SplineNode" },
    { KDTreeNodeID,           u"#KDTreeNode" },
    { MeshID,                 u"#Mesh" },
    { MorphMeshID,            u"#MorphMesh" },
    { SkinID,                 u"#Skin" },
    { MeshObjectID,           u"#MeshObject" },
    { MeshInstanceID,         u"#MeshInstance" },
    { CameraID,               u"#Camera" },
    { MaterialID,             u"#Material" },
    { EffectID,               u"#Effect" },
    { LightID,                u"#Light" },
    { LightParamsID,          u"#LightParams" },
    { MatrixControlID,        u"#MatrixControl" },
    { AnimControlID,          u"#AnimControl" },
    { PositionControlID,      u"#PositionControl" },
    { RotationControlID,      u"#RotationControl" },
    { QuatRotationControlID,  u"#QuatRotationControl" },
    { ScaleControlID,         u"#ScaleControl" },
    { PathConstraintID,       u"#PathConstraint" },
    { PhysicsControlID,       u"#PhysicsControl" },
    { TextureID,              u"#Texture" },
    { LightCID,               u"#sffLightCID" },
    { LightAmbientCID,        u"#LightAmbientC" },
    { LightDiffuseCID,        u"#LightDiffuseC" },
    { LightSpecularCID,       u"#LightSpecularC" },
    { LightPositionCID,       u"#LightPositionC" },
    { CollisionID,            u"#Collision" },
    { StaticMeshCollisionID,  u"#StaticMeshCollision" },
    { CellID,                 u"#Cell" },
    { PortalID,               u"#Portal" },
    { StaticNodesID,          u"#StaticNodes" },
    { BoxDID,                 u"#BoxDID" },
    { MatrixDID,              u"#MatrixDID" },
    { SpriteID,               u"#Sprite" },
    { SpriteScriptID,         u"#SpriteScript" },
    { SplineID,               u"#Spline" },
    { BrokenLineID,           u"#BrokenLine" },
};

} // namespace

// Takes a plain uint16_t instead of the enum because the reader passes on whatever two bytes the
// file held.
std::u16string IdToString(uint16_t id)
{
    try {
        // The scan does not rely on the ascending order; of two rows with the same id the first
        // would win.
        for (const ChunkName& entry : kChunkNames)
            if (entry.id == id)
                return entry.name;
        // 205 has no row, so it comes out as "#Unknown(205)".
        return u"#Unknown(" + x::IntToStr(id) + u")";
    } catch (const x::Exception& e) {
        // Both handlers put the function's name in front and throw x::Exception, so a caller that
        // catches this type also gets standard library failures, such as a failed allocation.
        throw x::Exception(u"IdToString()\n" + e.GetText());
    } catch (const std::exception& e) {
        throw x::Exception(u"IdToString()\n" + x::ToWideAnsi(e.what()));
    }
}

} // namespace zo

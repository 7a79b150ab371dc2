#pragma once
#include <cstdint>
#include <string>

namespace zo {

// The format version a scene file states after its signature; the reader takes no other.
constexpr int32_t kSffVersion = 100;

// The 16-bit ids that open the chunks of a scene file. Each payload belongs to the class
// that reads and writes it; the ids marked "never written" only have their names.
enum SffChunkID : uint16_t {
    UndefinedID = 1,            // never written or read
    ReferenceID = 20,           // + int32 file position of a chunk written earlier
    CloseID = 50,               // ends every chunk
    NameID = 51,
    PropertiesID = 52,
    VisibleRangeID = 53,
    AttributesID = 54,
    SceneID = 100,
    NodeID = 200,
    MeshNodeID = 201,
    BoneNodeID = 202,
    SplineNodeID = 203,
    KDTreeNodeID = 204,
    PVSNodeID = 205,            // no name
    PVSDataID = 206,            // no name
    MeshID = 400,
    MorphMeshID = 403,          // never written or read
    SkinID = 404,
    MeshObjectID = 405,
    MeshInstanceID = 406,
    CameraID = 500,             // a bare marker: no payload, no close id
    MaterialID = 601,           // never written or read
    EffectID = 602,
    LightID = 800,
    LightParamsID = 801,
    MatrixControlID = 901,
    AnimControlID = 902,
    PositionControlID = 903,
    RotationControlID = 904,
    QuatRotationControlID = 905,
    ScaleControlID = 906,
    PathConstraintID = 907,
    PhysicsControlID = 908,
    TextureID = 1000,           // never written or read
    LightCID = 1300,
    LightAmbientCID = 1301,     // never written or read
    LightDiffuseCID = 1302,     // never written or read
    LightSpecularCID = 1303,    // never written or read
    LightPositionCID = 1304,    // never written or read
    CollisionID = 1400,
    StaticMeshCollisionID = 1401,
    CellID = 1500,
    PortalID = 1501,
    StaticNodesID = 1502,
    BoxDID = 1600,
    MatrixDID = 1601,
    SpriteID = 1700,
    SpriteScriptID = 1701,      // never written or read
    SplineID = 1702,
    BrokenLineID = 1703,
};

// The name that errors show for an id: "#Scene", "#Close", ...; "#Unknown(N)" for an id
// without a name.
std::u16string IdToString(uint16_t id);

} // namespace zo

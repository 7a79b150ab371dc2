/*
 * Declares the constants, records and helper functions that the graphics interface and its
 * backends share. Creation calls take formats, usages and pools from here, description records
 * hand them back, and the state enums serve both as arguments and as indices into the device's
 * state arrays. The numeric values are therefore part of the contract and cannot be renumbered
 * freely. Vertex format codes and semantic names meet in one set of attribute locations, which
 * lets a vertex layout feed a shader without a further table.
 */
#pragma once
#include "platform/os/pfResult.h"

#include <cstdint>

// The values and records of the Direct3D-9-shaped graphics layer. The numbers are the
// ones the engine's tables and stored settings use; the records hold the fields the
// engine reads.
namespace pf {

using D3DCOLOR = uint32_t;   // 0xAARRGGBB

// The first character lands in the lowest byte, so the code reads in order in little-endian
// memory: 'D', 'X', 'T', '1' gives 0x31545844. The casts through uint8_t keep a negative char from
// spreading its sign over the higher bytes.
constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Names list the channels from the most significant bits down, so A8R8G8B8 lies in little-endian
// memory as B, G, R, A. The fixed 32-bit base type leaves room for the four-character codes beside
// the small numbers.
enum D3DFORMAT : uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20, D3DFMT_A8R8G8B8 = 21, D3DFMT_X8R8G8B8 = 22, D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24, D3DFMT_A1R5G5B5 = 25, D3DFMT_A4R4G4B4 = 26, D3DFMT_R3G3B2 = 27,
    D3DFMT_A8 = 28, D3DFMT_A8R3G3B2 = 29, D3DFMT_X4R4G4B4 = 30, D3DFMT_A2B10G10R10 = 31,
    D3DFMT_A8B8G8R8 = 32, D3DFMT_X8B8G8R8 = 33, D3DFMT_G16R16 = 34, D3DFMT_A2R10G10B10 = 35,
    D3DFMT_A16B16G16R16 = 36, D3DFMT_A8P8 = 40, D3DFMT_P8 = 41, D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51, D3DFMT_A4L4 = 52, D3DFMT_V8U8 = 60, D3DFMT_L6V5U5 = 61,
    D3DFMT_X8L8V8U8 = 62, D3DFMT_Q8W8V8U8 = 63, D3DFMT_V16U16 = 64, D3DFMT_A2W10V10U10 = 67,
    D3DFMT_D16_LOCKABLE = 70, D3DFMT_D32 = 71, D3DFMT_D15S1 = 73, D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77, D3DFMT_D24X4S4 = 79, D3DFMT_D16 = 80, D3DFMT_L16 = 81,
    D3DFMT_D32F_LOCKABLE = 82, D3DFMT_D24FS8 = 83, D3DFMT_VERTEXDATA = 100,
    D3DFMT_INDEX16 = 101, D3DFMT_INDEX32 = 102, D3DFMT_Q16W16V16U16 = 110, D3DFMT_R16F = 111,
    D3DFMT_G16R16F = 112, D3DFMT_A16B16G16R16F = 113, D3DFMT_R32F = 114, D3DFMT_G32R32F = 115,
    D3DFMT_A32B32G32R32F = 116, D3DFMT_CxV8U8 = 117,
    D3DFMT_MULTI2_ARGB8 = MakeFourCC('M', 'E', 'T', '1'),
    D3DFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'), D3DFMT_DXT2 = MakeFourCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'), D3DFMT_DXT4 = MakeFourCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'), D3DFMT_YUY2 = MakeFourCC('Y', 'U', 'Y', '2'),
    D3DFMT_UYVY = MakeFourCC('U', 'Y', 'V', 'Y'), D3DFMT_G8R8_G8B8 = MakeFourCC('G', 'R', 'G', 'B'),
    D3DFMT_R8G8_B8G8 = MakeFourCC('R', 'G', 'B', 'G'),
};

enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };
// Surfaces of the OpenGL device are described with this one value.
enum D3DMULTISAMPLE_TYPE : uint32_t { D3DMULTISAMPLE_NONE = 0 };
enum D3DSWAPEFFECT : uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };
// The pool decides what backs an object: the OpenGL device makes a plain offscreen surface as a
// texture in DEFAULT and as memory in the other pools, and its SCRATCH textures are checked
// against a fixed side instead of the device's limits.
enum D3DPOOL : uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };
enum D3DRESOURCETYPE : uint32_t {
    D3DRTYPE_SURFACE = 1, D3DRTYPE_VOLUME = 2, D3DRTYPE_TEXTURE = 3, D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5, D3DRTYPE_VERTEXBUFFER = 6, D3DRTYPE_INDEXBUFFER = 7,
};
enum D3DCUBEMAP_FACES : uint32_t {
    D3DCUBEMAP_FACE_POSITIVE_X = 0, D3DCUBEMAP_FACE_NEGATIVE_X = 1, D3DCUBEMAP_FACE_POSITIVE_Y = 2,
    D3DCUBEMAP_FACE_NEGATIVE_Y = 3, D3DCUBEMAP_FACE_POSITIVE_Z = 4, D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};
enum D3DQUERYTYPE : uint32_t {
    D3DQUERYTYPE_VCACHE = 4, D3DQUERYTYPE_RESOURCEMANAGER = 5, D3DQUERYTYPE_VERTEXSTATS = 6,
    D3DQUERYTYPE_EVENT = 8, D3DQUERYTYPE_OCCLUSION = 9,
};
// The type fixes how many vertices a primitive count stands for: 10 primitives take 10 points, 20
// line-list vertices, 11 line-strip vertices, 30 triangle-list vertices, or 12 in a strip or fan.
enum D3DPRIMITIVETYPE : uint32_t {
    D3DPT_POINTLIST = 1, D3DPT_LINELIST = 2, D3DPT_LINESTRIP = 3, D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5, D3DPT_TRIANGLEFAN = 6,
};
// World has its own number well above the others, so these values do not make a compact array
// index.
enum D3DTRANSFORMSTATETYPE : uint32_t { D3DTS_VIEW = 2, D3DTS_PROJECTION = 3, D3DTS_TEXTURE0 = 16, D3DTS_WORLD = 256 };
// The order matters: the OpenGL device tests for LINEAR or above, which makes ANISOTROPIC count as
// linear too.
enum D3DTEXTUREFILTERTYPE : uint32_t { D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2, D3DTEXF_ANISOTROPIC = 3 };
constexpr uint32_t D3DPTFILTERCAPS_MINFPOINT = 0x100, D3DPTFILTERCAPS_MINFLINEAR = 0x200,
                   D3DPTFILTERCAPS_MAGFPOINT = 0x1000000, D3DPTFILTERCAPS_MAGFLINEAR = 0x2000000;

// Values index the OpenGL device's array of 256 render states, so a new one has to stay below 256
// to be accepted.
enum D3DRENDERSTATETYPE : uint32_t {
    D3DRS_ZENABLE = 7, D3DRS_FILLMODE = 8, D3DRS_ZWRITEENABLE = 14, D3DRS_ALPHATESTENABLE = 15,
    D3DRS_SRCBLEND = 19, D3DRS_DESTBLEND = 20, D3DRS_CULLMODE = 22, D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24, D3DRS_ALPHAFUNC = 25, D3DRS_DITHERENABLE = 26, D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_STENCILENABLE = 52, D3DRS_TEXTUREFACTOR = 60, D3DRS_LIGHTING = 137, D3DRS_COLORWRITEENABLE = 168, D3DRS_BLENDOP = 171,
    D3DRS_SCISSORTESTENABLE = 174,
};
enum D3DBLEND : uint32_t {
    D3DBLEND_ZERO = 1, D3DBLEND_ONE = 2, D3DBLEND_SRCCOLOR = 3, D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5, D3DBLEND_INVSRCALPHA = 6, D3DBLEND_DESTALPHA = 7, D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9, D3DBLEND_INVDESTCOLOR = 10,
};
// The OpenGL device indexes a table with these numbers, and treats 1 to 7 as an alpha test that
// can reject pixels and ALWAYS as no test.
enum D3DCMPFUNC : uint32_t {
    D3DCMP_NEVER = 1, D3DCMP_LESS = 2, D3DCMP_EQUAL = 3, D3DCMP_LESSEQUAL = 4, D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6, D3DCMP_GREATEREQUAL = 7, D3DCMP_ALWAYS = 8,
};
// The value names the winding that is thrown away, not the one that is kept.
enum D3DCULL : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
// D3DSAMP_MAXANISOTROPY has to remain the largest value: the OpenGL device sizes its sampler state
// arrays by it and refuses anything above it.
enum D3DSAMPLERSTATETYPE : uint32_t {
    D3DSAMP_ADDRESSU = 1, D3DSAMP_ADDRESSV = 2, D3DSAMP_ADDRESSW = 3, D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6, D3DSAMP_MIPFILTER = 7, D3DSAMP_MAXANISOTROPY = 10,
};
enum D3DTEXTUREADDRESS : uint32_t { D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3 };

// Usage, lock, create, clear and present flags.
constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x1, D3DUSAGE_DEPTHSTENCIL = 0x2, D3DUSAGE_WRITEONLY = 0x8,
                   D3DUSAGE_DYNAMIC = 0x200, D3DUSAGE_POINTS = 0x40,
                   D3DUSAGE_SOFTWAREPROCESSING = 0x10;
// DISCARD gives up the old contents, and NOOVERWRITE promises not to touch data that pending draws
// still read. READONLY promises no writes, so a dynamic OpenGL buffer sends nothing back on
// unlock.
constexpr uint32_t D3DLOCK_READONLY = 0x10, D3DLOCK_DISCARD = 0x2000, D3DLOCK_NOOVERWRITE = 0x1000,
                   D3DLOCK_NOSYSLOCK = 0x800;
constexpr uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20, D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40,
                   D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;
// Bits that combine: one clear may take colour, depth and stencil together.
constexpr uint32_t D3DCLEAR_TARGET = 0x1, D3DCLEAR_ZBUFFER = 0x2, D3DCLEAR_STENCIL = 0x4;
constexpr uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
// The OpenGL device turns vertical sync off for IMMEDIATE and waits one refresh for the other
// values.
constexpr uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0, D3DPRESENT_INTERVAL_ONE = 0x1,
                   D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
constexpr uint32_t D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;
constexpr uint32_t D3DISSUE_END = 0x1, D3DISSUE_BEGIN = 0x2;
constexpr uint32_t D3DGETDATA_FLUSH = 0x1;
constexpr uint32_t D3DADAPTER_DEFAULT = 0;
constexpr uint32_t D3D_SDK_VERSION = 32;

// Flexible vertex formats.
constexpr uint32_t D3DFVF_XYZ = 0x2, D3DFVF_XYZRHW = 0x4, D3DFVF_POSITION_MASK = 0x400E, D3DFVF_NORMAL = 0x10,
                   D3DFVF_DIFFUSE = 0x40, D3DFVF_SPECULAR = 0x80, D3DFVF_TEXCOUNT_MASK = 0xF00,
                   D3DFVF_TEXCOUNT_SHIFT = 8, D3DFVF_TEX1 = 0x100, D3DFVF_TEX2 = 0x200,
                   D3DFVF_XYZB1 = 0x6, D3DFVF_XYZB2 = 0x8, D3DFVF_XYZB3 = 0xA, D3DFVF_XYZB4 = 0xC,
                   D3DFVF_XYZB5 = 0xE, D3DFVF_PSIZE = 0x20, D3DFVF_LASTBETA_UBYTE4 = 0x1000,
                   D3DFVF_LASTBETA_D3DCOLOR = 0x8000;

// Row-major and meant for row vectors: a point is multiplied from the left, translation sits in
// m[3][0] to m[3][2], and transforms combine as world * view * projection.
struct D3DMATRIX {
    float m[4][4];
};

// X and Y give the upper-left corner in pixels of the render target, counted downwards; MinZ and
// MaxZ are the depth range written.
struct D3DVIEWPORT9 {
    uint32_t X, Y, Width, Height;
    float MinZ, MaxZ;
};

// The right and bottom edges are exclusive: x1 = 10 and x2 = 30 cover 20 pixels, and x2 <= x1 is
// empty.
struct D3DRECT {
    int32_t x1, y1, x2, y2;
};

struct RECT {
    int32_t left, top, right, bottom;
};

struct D3DDISPLAYMODE {
    uint32_t Width, Height, RefreshRate;
    D3DFORMAT Format;
};

struct GUID {
    uint32_t Data1;
    uint16_t Data2, Data3;
    uint8_t Data4[8];
};

struct D3DADAPTER_IDENTIFIER9 {
    char Driver[512];
    char Description[512];
    char DeviceName[32];
    int64_t DriverVersion;   // four 16-bit parts, most significant first
    uint32_t VendorId, DeviceId, SubSysId, Revision;
    GUID DeviceIdentifier;
    uint32_t WHQLLevel;
};

// The capabilities the engine reads.
struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    uint32_t AdapterOrdinal;
    uint32_t PresentationIntervals;
    uint32_t DevCaps;
    uint32_t RasterCaps;
    uint32_t TextureCaps;
    uint32_t TextureFilterCaps;
    uint32_t StretchRectFilterCaps;
    // The OpenGL device refuses textures above these limits, scratch ones excepted, and holds cube
    // edges to the width.
    uint32_t MaxTextureWidth, MaxTextureHeight;
    // Must be at least 1 for the OpenGL device, which clamps the requested anisotropy to the range
    // from 1 to this value.
    uint32_t MaxAnisotropy;
    uint32_t MaxSimultaneousTextures;
    uint32_t MaxActiveLights;
    uint32_t MaxStreams;
    uint32_t NumSimultaneousRTs;
    // Version 3.0 reads 0xFFFE0300 for vertices and 0xFFFF0300 for pixels; the upper half tells
    // the two kinds of shader apart.
    uint32_t VertexShaderVersion, PixelShaderVersion;   // 0xFFFE0000 | major << 8 | minor, 0xFFFF for pixels
    uint32_t MaxVolumeExtent;
};

// Reset compares the back buffer's size and format and the two depth fields with the stored ones
// to decide whether surfaces are made anew; a change of the other fields keeps the surfaces.
struct D3DPRESENT_PARAMETERS {
    uint32_t BackBufferWidth, BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    uint32_t BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    uint32_t MultiSampleQuality;
    D3DSWAPEFFECT SwapEffect;
    void* hDeviceWindow;   // the SDL window
    int32_t Windowed;
    int32_t EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    uint32_t Flags;
    uint32_t FullScreen_RefreshRateInHz;
    uint32_t PresentationInterval;
};

// The OpenGL device fills this record by position, as it does the two buffer descriptions below,
// so reordering fields would put values in the wrong places, in part without an error from the
// compiler.
struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    uint32_t Usage;
    D3DPOOL Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    uint32_t MultiSampleQuality;
    uint32_t Width, Height;
};

// Row n starts at pBits + n * Pitch; in the DXT formats such a row is a row of 4 by 4 blocks.
struct D3DLOCKED_RECT {
    int32_t Pitch;
    void* pBits;
};

struct D3DVOLUME_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    uint32_t Usage;
    D3DPOOL Pool;
    uint32_t Width, Height, Depth;
};

struct D3DBOX {
    uint32_t Left, Top, Right, Bottom, Front, Back;
};

// Slice z, row y starts at pBits + z * SlicePitch + y * RowPitch.
struct D3DLOCKED_BOX {
    int32_t RowPitch, SlicePitch;
    void* pBits;
};

struct D3DVERTEXBUFFER_DESC {
    uint32_t Usage, FVF, Size;
    D3DPOOL Pool;
};

struct D3DINDEXBUFFER_DESC {
    D3DFORMAT Format;
    uint32_t Usage, Size;
    D3DPOOL Pool;
};

struct D3DCOLORVALUE {
    float r, g, b, a;
};

struct D3DVECTOR {
    float x, y, z;
};

enum D3DLIGHTTYPE : uint32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

struct D3DLIGHT9 {
    int32_t Type;
    D3DCOLORVALUE Diffuse, Specular, Ambient;
    D3DVECTOR Position, Direction;
    float Range, Falloff, Attenuation0, Attenuation1, Attenuation2, Theta, Phi;
};

// Each channel maps an 8-bit level to a 16-bit output; i * 256 at entry i leaves the picture
// unchanged.
struct D3DGAMMARAMP {
    uint16_t red[256], green[256], blue[256];
};
// SetGammaRamp's flags. Only the table counts here: there is no calibrator to apply.
constexpr uint32_t D3DSGR_NO_CALIBRATION = 0, D3DSGR_CALIBRATE = 1;

struct D3DRESOURCESTATS {
    int32_t bThrashing;
    uint32_t ApproxBytesDownloaded, NumEvicts, NumVidCreates, LastPri, NumUsed, NumUsedInVidMem, WorkingSet,
        WorkingSetBytes, TotalManaged, TotalBytes;
};

// Eight entries let D3DRESOURCETYPE, whose values run from 1 to 7, serve as the index.
struct D3DDEVINFO_RESOURCEMANAGER {
    D3DRESOURCESTATS stats[8];
};

struct D3DDEVINFO_D3DVERTEXSTATS {
    uint32_t NumRenderedTriangles, NumExtraClippingTriangles;
};

// The byte size of one vertex of a flexible vertex format; 0 for formats the layer
// does not draw.
uint32_t FvfVertexSize(uint32_t fvf);

// Where vertex data meet shaders: the attribute location of each part of a vertex, one
// table for the device's vertex formats and the shaders' input semantics.
enum VertexAttribute : int {
    // Specular must directly follow diffuse, because COLOR1 is found as the location of COLOR0
    // plus one.
    kAttributePosition = 0, kAttributeNormal = 1, kAttributeDiffuse = 2, kAttributeSpecular = 3,
    // Set t sits at 4 + t, so the eight sets fill 4 to 11 and nothing else may be placed there.
    kAttributeTexture0 = 4,   // to 11
    // These end at 15, the last of the 16 attributes the OpenGL device switches off before it lays
    // out a new format.
    kAttributeBlendWeight = 12, kAttributeBlendIndices = 13, kAttributeTangent = 14, kAttributeBinormal = 15,
};

// The location of a vertex input semantic ("POSITION", "TEXCOORD3", "COLOR1"; case does
// not count, no index is index 0); -1 when the device gives no such part.
int VertexAttributeLocation(const char* semantic);

// The location of a value handed from the vertex to the pixel stage, by its semantic:
// TEXCOORD0-7 at 0-7, COLOR0-1 at 8-9, then NORMAL, TANGENT, BINORMAL, FOG, POSITION
// (as a varying). -1 for another.
int VaryingLocation(const char* semantic);

} // namespace pf

#pragma once
#include "platform/fx/pfVectors.h"
#include "platform/gfx/pfGfx.h"

#include <cstddef>
#include <cstdint>

// The D3DX-shaped effect framework: an effect file (".fx") compiled for one device, its
// parameters, annotations, techniques and passes, found through handles, set and read
// through typed calls, and run pass by pass. Objects are counted as COM objects are.
//
// A handle names one parameter, annotation, technique or pass of one effect. Wherever a
// call takes a handle it also takes the object's name as text, as D3DX does; a pointer
// that is neither a handle of the effect nor a known name answers D3DERR_INVALIDCALL (or
// null where the call answers a handle).
namespace pf {

using D3DXHANDLE = const char*;

using D3DXMATRIX = D3DMATRIX;

// One macro of a compilation; a list ends with a macro whose Name is null.
struct D3DXMACRO {
    const char* Name;
    const char* Definition;
};

// Compilation flags.
constexpr uint32_t D3DXSHADER_DEBUG = 0x1, D3DXSHADER_SKIPVALIDATION = 0x2, D3DXSHADER_SKIPOPTIMIZATION = 0x4;

// Begin flags: without them the states the passes assign are saved by Begin and put
// back by End.
constexpr uint32_t D3DXFX_DONOTSAVESTATE = 0x1, D3DXFX_DONOTSAVESHADERSTATE = 0x2,
                   D3DXFX_DONOTSAVESAMPLERSTATE = 0x4;

// Parameter flags.
constexpr uint32_t D3DXPARAMETER_SHARED = 0x1;

enum D3DXPARAMETER_CLASS : uint32_t {
    D3DXPC_SCALAR = 0, D3DXPC_VECTOR = 1, D3DXPC_MATRIX_ROWS = 2, D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4, D3DXPC_STRUCT = 5,
};

enum D3DXPARAMETER_TYPE : uint32_t {
    D3DXPT_VOID = 0, D3DXPT_BOOL = 1, D3DXPT_INT = 2, D3DXPT_FLOAT = 3, D3DXPT_STRING = 4,
    D3DXPT_TEXTURE = 5, D3DXPT_TEXTURE1D = 6, D3DXPT_TEXTURE2D = 7, D3DXPT_TEXTURE3D = 8,
    D3DXPT_TEXTURECUBE = 9, D3DXPT_SAMPLER = 10, D3DXPT_SAMPLER1D = 11, D3DXPT_SAMPLER2D = 12,
    D3DXPT_SAMPLER3D = 13, D3DXPT_SAMPLERCUBE = 14, D3DXPT_PIXELSHADER = 15, D3DXPT_VERTEXSHADER = 16,
};

enum D3DXINCLUDE_TYPE : uint32_t { D3DXINC_LOCAL = 0, D3DXINC_SYSTEM = 1 };

struct D3DXEFFECT_DESC {
    const char* Creator;
    uint32_t Parameters;   // top-level parameters
    uint32_t Techniques;
    uint32_t Functions;
};

struct D3DXPARAMETER_DESC {
    const char* Name;
    const char* Semantic;   // null when the parameter has none
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    uint32_t Rows, Columns;
    uint32_t Elements;       // 0 for a parameter that is not an array
    uint32_t Annotations;
    uint32_t StructMembers;
    uint32_t Flags;
    uint32_t Bytes;
};

struct D3DXTECHNIQUE_DESC {
    const char* Name;
    uint32_t Passes;
    uint32_t Annotations;
};

// A pass's shader functions start with their version word (vs_1_1 is 0xFFFE0101,
// ps_2_0 0xFFFF0200), which D3DXGetShaderVersion reads; null for a stage the pass
// leaves to the device.
struct D3DXPASS_DESC {
    const char* Name;
    uint32_t Annotations;
    const uint32_t* pVertexShaderFunction;
    const uint32_t* pPixelShaderFunction;
};

// Bytes handed out by a call: the compiler's error and warning text (with its closing
// zero).
class ID3DXBuffer : public IUnknown {
public:
    virtual void* GetBufferPointer() = 0;
    virtual uint32_t GetBufferSize() = 0;
};

// Opens the files named by #include lines. Open hands out the whole file; Close gets
// back what Open handed out.
class ID3DXInclude {
public:
    virtual HResult Open(D3DXINCLUDE_TYPE type, const char* fileName, const void* parentData, const void** data,
                         uint32_t* bytes) = 0;
    virtual HResult Close(const void* data) = 0;

protected:
    ~ID3DXInclude() = default;
};

// Parameters declared `shared` in the effects compiled with one pool have one value for
// all of them.
class ID3DXEffectPool : public IUnknown {
};

class ID3DXEffect : public IUnknown {
public:
    // Descriptions.
    virtual HResult GetDesc(D3DXEFFECT_DESC* desc) = 0;
    virtual HResult GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) = 0;
    virtual HResult GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) = 0;
    virtual HResult GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) = 0;

    // Handles. A null parent names the top level; a parent that is an array gives its
    // elements, a struct its members.
    virtual D3DXHANDLE GetParameter(D3DXHANDLE parent, uint32_t index) = 0;
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) = 0;
    virtual D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, const char* semantic) = 0;
    virtual D3DXHANDLE GetParameterElement(D3DXHANDLE parent, uint32_t index) = 0;
    virtual D3DXHANDLE GetTechnique(uint32_t index) = 0;
    virtual D3DXHANDLE GetTechniqueByName(const char* name) = 0;
    virtual D3DXHANDLE GetPass(D3DXHANDLE technique, uint32_t index) = 0;
    virtual D3DXHANDLE GetPassByName(D3DXHANDLE technique, const char* name) = 0;
    // Annotations of a parameter, technique or pass; they are read with the getters.
    virtual D3DXHANDLE GetAnnotation(D3DXHANDLE object, uint32_t index) = 0;
    virtual D3DXHANDLE GetAnnotationByName(D3DXHANDLE object, const char* name) = 0;

    // Values. Numbers convert between bool, int and float (a float becomes the nearest
    // int, any number but 0 a true bool); a matrix is given row by row (m[row][column]),
    // the Transpose forms take it transposed; SetValue and GetValue copy the cells (four
    // bytes each, every matrix row by row). Array calls give their element count.
    virtual HResult SetValue(D3DXHANDLE parameter, const void* data, uint32_t bytes) = 0;
    virtual HResult GetValue(D3DXHANDLE parameter, void* data, uint32_t bytes) = 0;
    virtual HResult SetBool(D3DXHANDLE parameter, int32_t value) = 0;
    virtual HResult GetBool(D3DXHANDLE parameter, int32_t* value) = 0;
    virtual HResult SetBoolArray(D3DXHANDLE parameter, const int32_t* values, uint32_t count) = 0;
    virtual HResult GetBoolArray(D3DXHANDLE parameter, int32_t* values, uint32_t count) = 0;
    virtual HResult SetInt(D3DXHANDLE parameter, int32_t value) = 0;
    virtual HResult GetInt(D3DXHANDLE parameter, int32_t* value) = 0;
    virtual HResult SetIntArray(D3DXHANDLE parameter, const int32_t* values, uint32_t count) = 0;
    virtual HResult GetIntArray(D3DXHANDLE parameter, int32_t* values, uint32_t count) = 0;
    virtual HResult SetFloat(D3DXHANDLE parameter, float value) = 0;
    virtual HResult GetFloat(D3DXHANDLE parameter, float* value) = 0;
    virtual HResult SetFloatArray(D3DXHANDLE parameter, const float* values, uint32_t count) = 0;
    virtual HResult GetFloatArray(D3DXHANDLE parameter, float* values, uint32_t count) = 0;
    virtual HResult SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) = 0;
    virtual HResult GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) = 0;
    virtual HResult SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, uint32_t count) = 0;
    virtual HResult GetVectorArray(D3DXHANDLE parameter, D3DXVECTOR4* vectors, uint32_t count) = 0;
    virtual HResult SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    virtual HResult GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) = 0;
    virtual HResult SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, uint32_t count) = 0;
    virtual HResult GetMatrixArray(D3DXHANDLE parameter, D3DXMATRIX* matrices, uint32_t count) = 0;
    virtual HResult SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    virtual HResult GetMatrixTranspose(D3DXHANDLE parameter, D3DXMATRIX* matrix) = 0;
    virtual HResult SetMatrixTransposeArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, uint32_t count) = 0;
    virtual HResult GetMatrixTransposeArray(D3DXHANDLE parameter, D3DXMATRIX* matrices, uint32_t count) = 0;
    // The text stays the effect's until the parameter's next SetString or the effect's end.
    virtual HResult SetString(D3DXHANDLE parameter, const char* text) = 0;
    virtual HResult GetString(D3DXHANDLE parameter, const char** text) = 0;
    // The effect holds a reference to the texture it is given; GetTexture hands out one.
    virtual HResult SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) = 0;
    virtual HResult GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) = 0;

    // Techniques.
    virtual HResult SetTechnique(D3DXHANDLE technique) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;
    // D3D_OK when the device can run every pass of the technique.
    virtual HResult ValidateTechnique(D3DXHANDLE technique) = 0;

    // Running the current technique: Begin (passes may be null), then for each pass
    // BeginPass, draws, EndPass; End. CommitChanges sends values set inside a pass.
    virtual HResult Begin(uint32_t* passes, uint32_t flags) = 0;
    virtual HResult BeginPass(uint32_t pass) = 0;
    virtual HResult CommitChanges() = 0;
    virtual HResult EndPass() = 0;
    virtual HResult End() = 0;

    virtual HResult GetDevice(IDirect3DDevice9** device) = 0;
    virtual HResult GetPool(ID3DXEffectPool** pool) = 0;
    // Around a reset of the device: the device objects of the effect are let go and made
    // again; values, techniques and handles stay.
    virtual HResult OnLostDevice() = 0;
    virtual HResult OnResetDevice() = 0;
};

HResult D3DXCreateEffectPool(ID3DXEffectPool** pool);

// Compiles an effect from its text in memory. `defines` may be null; `include` may be
// null (then #include fails); `pool` may be null. `errors` (may be null) receives the
// compiler's errors or warnings, or null when it has none.
HResult D3DXCreateEffect(IDirect3DDevice9* device, const void* data, uint32_t bytes, const D3DXMACRO* defines,
                         ID3DXInclude* include, uint32_t flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                         ID3DXBuffer** errors);

// The same from a file on disk (a path in the system's form, '\' between folders). With
// no include handler, #include names are looked up beside the file and never outside
// its folder.
HResult D3DXCreateEffectFromFileW(IDirect3DDevice9* device, const char16_t* file, const D3DXMACRO* defines,
                                  ID3DXInclude* include, uint32_t flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                                  ID3DXBuffer** errors);

// The version word at the start of a shader function; 0 for null.
uint32_t D3DXGetShaderVersion(const uint32_t* function);

} // namespace pf

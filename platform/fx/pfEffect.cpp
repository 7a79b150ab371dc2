/*
 * Implements the D3DX effect interfaces on top of the project's own effect parser and shader
 * compiler. Source text is preprocessed, parsed and compiled stage by stage, and the results move
 * into an Effect, which flattens parameters, annotations, techniques and passes into one list
 * whose positions serve as handles. Setters write into value cells; the cells reach the device as
 * shader constants when a pass begins or changes are committed. A caller runs Begin, then
 * BeginPass and EndPass per pass, then End, which puts saved device states back. Effects created
 * with the same pool share the values of their shared parameters.
 */
#include "platform/fx/pfEffect.h"

#include "platform/fx/pfFxCompiler.h"
#include "platform/fx/pfFxParser.h"
#include "platform/gfx/pfGfxObject.h"
#include "platform/os/pfAsciiCase.h"
#include "platform/os/pfPath.h"
#include "platform/os/pfUtf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

namespace pf {
namespace {

using fx::FxEffect;
using fx::FxParameter;
using fx::FxState;

// Carries messages back to the caller as C text. The terminator is counted in the size, so "ab"
// reports 3 bytes.
class Buffer : public Counted<ID3DXBuffer> {
public:
    explicit Buffer(const std::string& text) : bytes_(text.begin(), text.end()) { bytes_.push_back('\0'); }
    void* GetBufferPointer() override { return bytes_.data(); }
    uint32_t GetBufferSize() override { return uint32_t(bytes_.size()); }

private:
    std::vector<char> bytes_;
};

// What an effect or an annotation holds: four-byte cells for numbers (a bool or an int as
// int32, a float as its bits), a text, or a texture.
struct Value {
    D3DXPARAMETER_TYPE type = D3DXPT_VOID;
    // Laid out element after element and, within a matrix, row after row, whatever the matrix
    // class. Empty for textures, strings and samplers.
    std::vector<uint32_t> cells;
    std::string text;
    // Holds a reference of its own, given back in the destructor.
    IDirect3DBaseTexture9* texture = nullptr;

    Value() = default;
    // Copying is ruled out because two copies would release the same texture reference; sharing
    // goes through shared_ptr instead.
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value() { SafeRelease(texture); }
};

// The shape of a shared parameter: effects of one pool share a value only when it agrees.
struct Shape {
    D3DXPARAMETER_CLASS cls;
    D3DXPARAMETER_TYPE type;
    uint32_t rows, columns, elements;
    bool operator==(const Shape&) const = default;
};

// Maps names to values without keeping them alive: the entries are weak, so a value lasts as long
// as some effect holds it. Once the last such effect is gone, the next one to ask under that name
// starts afresh, even with another shape.
class Pool : public Counted<ID3DXEffectPool> {
public:
    // The pool's value of a shared parameter, made from `fresh` by the first effect.
    std::shared_ptr<Value> Share(const std::string& name, const Shape& shape, std::shared_ptr<Value> fresh, bool& clash)
    {
        // Three outcomes: the pooled value when the shapes agree, null with clash set when a live
        // value has another shape, and fresh itself when the name is new or its value has expired.
        clash = false;
        auto found = values_.find(name);
        if (found != values_.end()) {
            if (std::shared_ptr<Value> value = found->second.value.lock()) {
                if (found->second.shape == shape)
                    return value;
                clash = true;
                return nullptr;
            }
        }
        // Also overwrites an entry whose value has expired, together with its old shape.
        values_[name] = Entry{shape, fresh};
        return fresh;
    }

private:
    struct Entry {
        Shape shape;
        std::weak_ptr<Value> value;
    };
    std::map<std::string, Entry> values_;
};

bool IsNumeric(D3DXPARAMETER_TYPE type)
{
    return type == D3DXPT_BOOL || type == D3DXPT_INT || type == D3DXPT_FLOAT;
}

bool IsTexture(D3DXPARAMETER_TYPE type)
{
    // Relies on the texture types being consecutive in the enum, from the untyped texture to the
    // cube texture.
    return type >= D3DXPT_TEXTURE && type <= D3DXPT_TEXTURECUBE;
}

uint32_t FloatBits(float f)
{
    // Goes through memcpy because reading a float through an integer pointer is undefined
    // behaviour.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Rounds to the nearest integer, halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
// Converting a float outside the int32 range would be undefined, hence the clamp at both ends.
int32_t ToInt(float f)
{
    // The test is phrased as a negation so that NaN, for which both comparisons are false, enters
    // the branch too; it then gives INT32_MIN.
    if (!(f > -2147483520.0f && f < 2147483520.0f))
        return f > 0 ? INT32_MAX : INT32_MIN;
    return int32_t(std::lround(f));
}

// A number as a cell of a parameter type, and back.
uint32_t MakeCell(D3DXPARAMETER_TYPE type, float f)
{
    // The cell's meaning depends on the parameter's type, not on the caller's: 2.6 stored into an
    // int parameter becomes 3, into a bool 1, and into a float it keeps its bits.
    switch (type) {
    case D3DXPT_BOOL: return f != 0.0f ? 1u : 0u;
    case D3DXPT_INT: return uint32_t(ToInt(f));
    default: return FloatBits(f);
    }
}
uint32_t MakeCell(D3DXPARAMETER_TYPE type, int32_t i)
{
    switch (type) {
    case D3DXPT_BOOL: return i != 0 ? 1u : 0u;
    case D3DXPT_INT: return uint32_t(i);
    default: return FloatBits(float(i));
    }
}
float CellFloat(D3DXPARAMETER_TYPE type, uint32_t cell)
{
    // Bool and int cells share the int32 representation, so one cast serves both; a true bool
    // reads as 1.0.
    return type == D3DXPT_FLOAT ? BitsFloat(cell) : float(int32_t(cell));
}
int32_t CellInt(D3DXPARAMETER_TYPE type, uint32_t cell)
{
    return type == D3DXPT_FLOAT ? ToInt(BitsFloat(cell)) : int32_t(cell);
}

// One object a handle names.
struct Object {
    // Which of the fields below are meaningful depends on this kind; the accessors check it before
    // they use an object.
    enum Kind { Parameter, Annotation, Technique, Pass } kind = Parameter;
    std::string name, semantic;
    D3DXPARAMETER_DESC desc{};
    std::shared_ptr<Value> value;
    // An array and its elements view the same Value. For a float4 array, element 2 has firstCell 8
    // and cellCount 4, while the array itself starts at 0 and covers all cells.
    size_t firstCell = 0, cellCount = 0;   // the part of the value this object is
    // Positions in the effect's object list rather than pointers, because that list reallocates
    // while it is being built.
    std::vector<size_t> annotations;       // objects
    std::vector<size_t> children;          // elements of an array; passes of a technique
    // Stays -1 for parameters without a register and for the elements of an array, whose registers
    // are worked out from the array's own.
    int firstRegister = -1;                // parameters the shaders read
    uint32_t registersPerElement = 0;
    // Points into the parsed description that the effect owns, so that description must not change
    // after Build. Null for annotations, techniques and passes.
    const FxParameter* source = nullptr;   // parameters and their elements
    size_t pass = 0;                       // passes: the index into the effect's passes
};

struct StageObjects {
    // Points at a map node in the effect's compiled stages; null when the pass names no shader for
    // this stage.
    const fx::CompiledStage* compiled = nullptr;
    uint32_t versionWord = 0;   // what the pass description points at
};

// The runtime side of one pass. The device shaders are created on first use by MakeShaders and
// belong to this record until the effect's destructor releases them; the copies made while the
// list grows in Build happen before any shader exists.
struct PassRun {
    const fx::FxPass* pass = nullptr;
    StageObjects vertex, pixel;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    bool made = false;
    HResult madeResult = D3D_OK;
};

// Build has to succeed once before any other method is used. Afterwards the object, pass and
// handle lists keep their size, which is what keeps handles, name pointers and version pointers
// given to callers valid for the effect's lifetime.
class Effect : public Counted<ID3DXEffect> {
public:
    Effect(IDirect3DDevice9* device, Pool* pool) : device_(Referenced(device)), pool_(Referenced(pool)) {}
    ~Effect() override
    {
        // An effect dropped between Begin and End still puts the device's states back; this has to
        // happen while the device reference is held.
        if (begun_)
            End();
        for (PassRun& run : passes_) {
            SafeRelease(run.vertexShader);
            SafeRelease(run.pixelShader);
        }
        SafeRelease(pool_);
        SafeRelease(device_);
    }

    // Builds the effect from its description and compiled stages; false with the reason.
    bool Build(FxEffect description, std::map<std::string, fx::CompiledStage> stages, std::string& error)
    {
        // Moved into the members before anything else, since the objects and passes built below
        // keep pointers into both.
        fx_ = std::move(description);
        stages_ = std::move(stages);
        for (const FxParameter& p : fx_.parameters) {
            const size_t index = AddParameter(p, error);
            // The largest size_t is AddParameter's failure mark; the reason is already in error.
            if (index == size_t(-1))
                return false;
            topParameters_.push_back(index);
        }
        for (const fx::FxTechnique& t : fx_.techniques) {
            // Positions are used instead of references throughout, because every emplace_back may
            // move the objects.
            const size_t index = objects_.size();
            objects_.emplace_back();
            objects_[index].kind = Object::Technique;
            objects_[index].name = t.name;
            // The right side is evaluated first, as C++17 guarantees for assignments, so the
            // lookup on the left happens after the annotations have been appended.
            objects_[index].annotations = AddAnnotations(t.annotations);
            for (const fx::FxPass& pass : t.passes) {
                const size_t p = objects_.size();
                objects_.emplace_back();
                objects_[p].kind = Object::Pass;
                objects_[p].name = pass.name;
                objects_[p].annotations = AddAnnotations(pass.annotations);
                // Passes of all techniques lie in one list, and the object remembers its place
                // there. With two techniques of two passes each, the second technique's first pass
                // gets 2.
                objects_[p].pass = passes_.size();
                objects_[index].children.push_back(p);
                PassRun run;
                run.pass = &pass;
                run.vertex = Stage(pass.vertex);
                run.pixel = Stage(pass.pixel);
                passes_.push_back(run);
            }
            techniques_.push_back(index);
        }
        // One byte per object, used for its address and not its content: the handle of object 5 is
        // the base address plus 5. At least one byte is allocated so the base is valid for an
        // empty effect.
        handles_ = std::make_unique<char[]>(std::max<size_t>(1, objects_.size()));
        // The first technique is current until SetTechnique chooses another; without techniques
        // the index stays -1 and Begin refuses.
        if (!techniques_.empty())
            currentTechnique_ = int(techniques_[0]);
        return true;
    }

    // -----------------------------------------------------------------------------------
    // Descriptions

    HResult GetDesc(D3DXEFFECT_DESC* desc) override
    {
        if (!desc)
            return D3DERR_INVALIDCALL;
        desc->Creator = "velkin effects";
        desc->Parameters = uint32_t(topParameters_.size());
        desc->Techniques = uint32_t(techniques_.size());
        // Counts distinct compiled stages, so a shader used by several passes counts once.
        desc->Functions = uint32_t(stages_.size());
        return D3D_OK;
    }
    HResult GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) override
    {
        const Object* o = Param(parameter);
        if (!o || !desc)
            return D3DERR_INVALIDCALL;
        *desc = o->desc;
        // These pointers refer to the object's own strings and stay valid as long as the effect
        // does.
        desc->Name = o->name.c_str();
        desc->Semantic = o->semantic.empty() ? nullptr : o->semantic.c_str();
        return D3D_OK;
    }
    HResult GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override
    {
        const Object* o = Technique(technique);
        if (!o || !desc)
            return D3DERR_INVALIDCALL;
        desc->Name = o->name.c_str();
        desc->Passes = uint32_t(o->children.size());
        desc->Annotations = uint32_t(o->annotations.size());
        return D3D_OK;
    }
    HResult GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) override
    {
        // Passes are accepted by handle only; unlike parameters and techniques, they have no
        // lookup by bare name here.
        const Object* o = Of(pass, Object::Pass);
        if (!o || !desc)
            return D3DERR_INVALIDCALL;
        const PassRun& run = passes_[o->pass];
        desc->Name = o->name.c_str();
        desc->Annotations = uint32_t(o->annotations.size());
        // Points at a single word holding the version, which D3DXGetShaderVersion can read back.
        // It is not shader code, so nothing beyond that word may be read.
        desc->pVertexShaderFunction = run.vertex.compiled ? &run.vertex.versionWord : nullptr;
        desc->pPixelShaderFunction = run.pixel.compiled ? &run.pixel.versionWord : nullptr;
        return D3D_OK;
    }

    // -----------------------------------------------------------------------------------
    // Handles

    D3DXHANDLE GetParameter(D3DXHANDLE parent, uint32_t index) override
    {
        // Without a parent the index runs over the top-level parameters; with one it runs over the
        // elements of that array.
        if (!parent)
            return At(topParameters_, index);
        const Object* o = Param(parent);
        return o ? At(o->children, index) : nullptr;
    }
    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) override
    {
        if (parent)
            return nullptr;   // struct members: the effects have no struct parameters
        return Named(topParameters_, name);
    }
    D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, const char* semantic) override
    {
        if (!semantic || parent)
            return nullptr;
        // Semantics are compared without regard to ASCII case, unlike names, which must match
        // exactly. The first match in declaration order wins.
        for (size_t i : topParameters_)
            if (SameAscii(objects_[i].semantic, semantic))
                return Handle(i);
        return nullptr;
    }
    D3DXHANDLE GetParameterElement(D3DXHANDLE parent, uint32_t index) override
    {
        const Object* o = Param(parent);
        return o && index < o->children.size() ? Handle(o->children[index]) : nullptr;
    }
    D3DXHANDLE GetTechnique(uint32_t index) override
    {
        return At(techniques_, index);
    }
    D3DXHANDLE GetTechniqueByName(const char* name) override { return Named(techniques_, name); }
    D3DXHANDLE GetPass(D3DXHANDLE technique, uint32_t index) override
    {
        const Object* o = Technique(technique);
        return o ? At(o->children, index) : nullptr;
    }
    D3DXHANDLE GetPassByName(D3DXHANDLE technique, const char* name) override
    {
        const Object* o = Technique(technique);
        return o ? Named(o->children, name) : nullptr;
    }
    D3DXHANDLE GetAnnotation(D3DXHANDLE object, uint32_t index) override
    {
        const Object* o = Annotated(object);
        return o ? At(o->annotations, index) : nullptr;
    }
    D3DXHANDLE GetAnnotationByName(D3DXHANDLE object, const char* name) override
    {
        const Object* o = Annotated(object);
        return o ? Named(o->annotations, name) : nullptr;
    }

    // -----------------------------------------------------------------------------------
    // Values

    HResult SetValue(D3DXHANDLE parameter, const void* data, uint32_t bytes) override
    {
        // Copies raw cells without converting them, so the caller's data must already have the
        // parameter's type. SetInt, SetFloat and their relatives are the converting way in.
        Object* o = Param(parameter);
        if (!o || !data)
            return D3DERR_INVALIDCALL;
        if (IsTexture(o->desc.Type)) {
            if (bytes < sizeof(IDirect3DBaseTexture9*))
                return D3DERR_INVALIDCALL;
            IDirect3DBaseTexture9* texture;
            // Copied out because the caller's buffer need not be aligned for a pointer.
            std::memcpy(&texture, data, sizeof texture);
            return SetTexture(parameter, texture);
        }
        if (!IsNumeric(o->desc.Type) || bytes % 4 != 0)
            return D3DERR_INVALIDCALL;
        // Surplus input is cut off: 16 bytes given to a float3 write three cells. Shorter input
        // changes only the leading cells.
        const size_t cells = std::min<size_t>(bytes / 4, o->cellCount);
        std::memcpy(o->value->cells.data() + o->firstCell, data, cells * 4);
        // Raw input may hold any non-zero word for true; bool cells are kept at 0 or 1.
        if (o->desc.Type == D3DXPT_BOOL)
            for (size_t i = 0; i < cells; ++i)
                Cell(*o, i) = Cell(*o, i) != 0;
        return D3D_OK;
    }
    HResult GetValue(D3DXHANDLE parameter, void* data, uint32_t bytes) override
    {
        Object* o = Param(parameter);
        if (!o || !data)
            return D3DERR_INVALIDCALL;
        if (IsTexture(o->desc.Type)) {
            IDirect3DBaseTexture9* texture = nullptr;
            if (bytes < sizeof texture)
                return D3DERR_INVALIDCALL;
            // GetTexture adds a reference, so the pointer copied out is one the caller has to
            // release.
            GetTexture(parameter, &texture);
            std::memcpy(data, &texture, sizeof texture);
            return D3D_OK;
        }
        // The whole parameter is returned or nothing; a buffer too small for every cell is
        // refused.
        if (!IsNumeric(o->desc.Type) || bytes < o->cellCount * 4)
            return D3DERR_INVALIDCALL;
        std::memcpy(data, o->value->cells.data() + o->firstCell, o->cellCount * 4);
        return D3D_OK;
    }
    HResult SetBool(D3DXHANDLE parameter, int32_t value) override { return SetBoolArray(parameter, &value, 1); }
    HResult GetBool(D3DXHANDLE parameter, int32_t* value) override { return GetBoolArray(parameter, value, 1); }
    HResult SetBoolArray(D3DXHANDLE parameter, const int32_t* values, uint32_t count) override
    {
        return SetInts(parameter, values, count, true);
    }
    HResult GetBoolArray(D3DXHANDLE parameter, int32_t* values, uint32_t count) override
    {
        // Reads as integers first, then narrows to 0 or 1. On failure the values are not touched.
        HResult hr = GetIntArray(parameter, values, count);
        if (SUCCEEDED(hr))
            for (uint32_t i = 0; i < count; ++i)
                values[i] = values[i] != 0;
        return hr;
    }
    HResult SetInt(D3DXHANDLE parameter, int32_t value) override { return SetIntArray(parameter, &value, 1); }
    HResult GetInt(D3DXHANDLE parameter, int32_t* value) override { return GetIntArray(parameter, value, 1); }
    HResult SetIntArray(D3DXHANDLE parameter, const int32_t* values, uint32_t count) override
    {
        return SetInts(parameter, values, count, false);
    }
    HResult GetIntArray(D3DXHANDLE parameter, int32_t* values, uint32_t count) override
    {
        Object* o = Numeric(parameter);
        // Getters refuse a count larger than the parameter, since the excess could not be filled.
        // Setters instead ignore the excess.
        if (!o || !values || count > o->cellCount)
            return D3DERR_INVALIDCALL;
        for (uint32_t i = 0; i < count; ++i)
            values[i] = CellInt(o->desc.Type, Cell(*o, i));
        return D3D_OK;
    }
    HResult SetFloat(D3DXHANDLE parameter, float value) override { return SetFloatArray(parameter, &value, 1); }
    HResult GetFloat(D3DXHANDLE parameter, float* value) override { return GetFloatArray(parameter, value, 1); }
    HResult SetFloatArray(D3DXHANDLE parameter, const float* values, uint32_t count) override
    {
        Object* o = Numeric(parameter);
        // A null pointer is tolerated when there is nothing to read.
        if (!o || (!values && count))
            return D3DERR_INVALIDCALL;
        // Stops at the parameter's end: five floats given to a float4 write four cells and still
        // succeed. Because Cell is relative to the object, writing through an element's handle
        // cannot reach its neighbours.
        for (uint32_t i = 0; i < count && i < o->cellCount; ++i)
            Cell(*o, i) = MakeCell(o->desc.Type, values[i]);
        return D3D_OK;
    }
    HResult GetFloatArray(D3DXHANDLE parameter, float* values, uint32_t count) override
    {
        Object* o = Numeric(parameter);
        if (!o || !values || count > o->cellCount)
            return D3DERR_INVALIDCALL;
        for (uint32_t i = 0; i < count; ++i)
            values[i] = CellFloat(o->desc.Type, Cell(*o, i));
        return D3D_OK;
    }
    HResult SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override
    {
        return SetVectorArray(parameter, vector, 1);
    }
    HResult GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) override
    {
        return GetVectorArray(parameter, vector, 1);
    }
    HResult SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, uint32_t count) override
    {
        Object* o = Numeric(parameter);
        if (!o || !vectors || IsMatrix(*o))
            return D3DERR_INVALIDCALL;
        // One vector fills one element, however many components that has. For an array of float3,
        // vector 1 goes to cells 3 to 5 and its w is dropped.
        const uint32_t width = o->desc.Columns;
        for (uint32_t e = 0; e < count && (e + 1) * width <= o->cellCount; ++e) {
            const float v[4] = {vectors[e].x, vectors[e].y, vectors[e].z, vectors[e].w};
            for (uint32_t c = 0; c < width && c < 4; ++c)
                Cell(*o, e * width + c) = MakeCell(o->desc.Type, v[c]);
        }
        return D3D_OK;
    }
    HResult GetVectorArray(D3DXHANDLE parameter, D3DXVECTOR4* vectors, uint32_t count) override
    {
        Object* o = Numeric(parameter);
        // The product is formed in size_t so that a huge count cannot wrap around and pass the
        // test.
        if (!o || !vectors || IsMatrix(*o) || size_t(count) * o->desc.Columns > o->cellCount)
            return D3DERR_INVALIDCALL;
        const uint32_t width = o->desc.Columns;
        for (uint32_t e = 0; e < count; ++e) {
            // Components the parameter lacks are returned as 0: a float2 comes back as (x, y, 0,
            // 0).
            float v[4] = {0, 0, 0, 0};
            for (uint32_t c = 0; c < width && c < 4; ++c)
                v[c] = CellFloat(o->desc.Type, Cell(*o, e * width + c));
            vectors[e] = {v[0], v[1], v[2], v[3]};
        }
        return D3D_OK;
    }
    HResult SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override
    {
        return SetMatrices(parameter, matrix, 1, false);
    }
    HResult GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) override
    {
        return GetMatrices(parameter, matrix, 1, false);
    }
    HResult SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, uint32_t count) override
    {
        return SetMatrices(parameter, matrices, count, false);
    }
    HResult GetMatrixArray(D3DXHANDLE parameter, D3DXMATRIX* matrices, uint32_t count) override
    {
        return GetMatrices(parameter, matrices, count, false);
    }
    HResult SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override
    {
        return SetMatrices(parameter, matrix, 1, true);
    }
    HResult GetMatrixTranspose(D3DXHANDLE parameter, D3DXMATRIX* matrix) override
    {
        return GetMatrices(parameter, matrix, 1, true);
    }
    HResult SetMatrixTransposeArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, uint32_t count) override
    {
        return SetMatrices(parameter, matrices, count, true);
    }
    HResult GetMatrixTransposeArray(D3DXHANDLE parameter, D3DXMATRIX* matrices, uint32_t count) override
    {
        return GetMatrices(parameter, matrices, count, true);
    }
    HResult SetString(D3DXHANDLE parameter, const char* text) override
    {
        Object* o = Param(parameter);
        if (!o || !text || o->desc.Type != D3DXPT_STRING)
            return D3DERR_INVALIDCALL;
        // The text is copied, so the caller's buffer may go away afterwards.
        o->value->text = text;
        return D3D_OK;
    }
    HResult GetString(D3DXHANDLE parameter, const char** text) override
    {
        // The pointer handed out belongs to the value; a later SetString on the same value may
        // invalidate it. For a shared parameter that can come from another effect of the pool.
        Object* o = Param(parameter);
        if (!o || !text || o->desc.Type != D3DXPT_STRING)
            return D3DERR_INVALIDCALL;
        *text = o->value->text.c_str();
        return D3D_OK;
    }
    HResult SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override
    {
        Object* o = Param(parameter);
        if (!o || !IsTexture(o->desc.Type))
            return D3DERR_INVALIDCALL;
        // The new reference is taken before the old one is dropped; when the same texture is set
        // again, the other order could destroy it in between.
        if (texture)
            texture->AddRef();
        SafeRelease(o->value->texture);
        o->value->texture = texture;
        return D3D_OK;
    }
    HResult GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) override
    {
        Object* o = Param(parameter);
        // Hands out a reference of the caller's own, which the caller must release.
        if (!o || !texture || !IsTexture(o->desc.Type))
            return D3DERR_INVALIDCALL;
        *texture = Referenced(o->value->texture);
        return D3D_OK;
    }

    // -----------------------------------------------------------------------------------
    // Techniques and passes

    HResult SetTechnique(D3DXHANDLE technique) override
    {
        const Object* o = Technique(technique);
        if (!o)
            return D3DERR_INVALIDCALL;
        // The object's address within the list gives back its position.
        currentTechnique_ = int(o - objects_.data());
        return D3D_OK;
    }
    D3DXHANDLE GetCurrentTechnique() override
    {
        return currentTechnique_ >= 0 ? Handle(size_t(currentTechnique_)) : nullptr;
    }
    HResult ValidateTechnique(D3DXHANDLE technique) override
    {
        const Object* o = Technique(technique);
        if (!o)
            return D3DERR_INVALIDCALL;
        // A technique is valid when the device accepts every shader of its passes. The shaders
        // made here are kept, so the first BeginPass does not create them again.
        for (size_t p : o->children)
            if (HResult hr = MakeShaders(passes_[objects_[p].pass]); FAILED(hr))
                return hr;
        return D3D_OK;
    }
    HResult Begin(uint32_t* passes, uint32_t flags) override
    {
        // Begin does not nest: a second call before End is refused.
        if (begun_ || currentTechnique_ < 0)
            return D3DERR_INVALIDCALL;
        const Object& technique = objects_[size_t(currentTechnique_)];
        if (passes)
            *passes = uint32_t(technique.children.size());
        begun_ = true;
        // Kept because the matching End must decide by the same flags what to restore.
        saveFlags_ = flags;
        if (!(flags & D3DXFX_DONOTSAVESTATE))
            SaveStates(technique);
        return D3D_OK;
    }
    HResult BeginPass(uint32_t pass) override
    {
        // A pass can start only between Begin and End, and only after the previous one has ended.
        if (!begun_ || passBegun_ >= 0)
            return D3DERR_INVALIDCALL;
        const Object& technique = objects_[size_t(currentTechnique_)];
        if (pass >= technique.children.size())
            return D3DERR_INVALIDCALL;
        PassRun& run = passes_[objects_[technique.children[pass]].pass];
        // Done before any state is set, so a shader the device refuses leaves its states as they
        // were.
        if (HResult hr = MakeShaders(run); FAILED(hr))
            return hr;
        for (const FxState& state : run.pass->states)
            ApplyState(state);
        // A pass that assigns no shader leaves the device's current one alone. One that assigns a
        // null shader has nothing compiled, so null is set here.
        if (run.pass->vertex.assigned)
            device_->SetVertexShader(run.vertexShader);
        if (run.pass->pixel.assigned)
            device_->SetPixelShader(run.pixelShader);
        // Set before the commit, so the pass counts as begun even when uploading constants fails,
        // and EndPass is still due.
        passBegun_ = int(technique.children[pass]);
        return Commit(run);
    }
    HResult CommitChanges() override
    {
        // Between Begin and BeginPass there is nothing to upload yet: values set now are picked up
        // when the pass begins, so the call succeeds without doing anything.
        if (passBegun_ < 0)
            return begun_ ? D3D_OK : D3DERR_INVALIDCALL;
        return Commit(passes_[objects_[size_t(passBegun_)].pass]);
    }
    HResult EndPass() override
    {
        if (passBegun_ < 0)
            return D3DERR_INVALIDCALL;
        // The device keeps the pass's states; only End restores them.
        passBegun_ = -1;
        return D3D_OK;
    }
    HResult End() override
    {
        if (!begun_)
            return D3DERR_INVALIDCALL;
        // Also closes a pass that was left open.
        passBegun_ = -1;
        begun_ = false;
        RestoreStates();
        return D3D_OK;
    }

    HResult GetDevice(IDirect3DDevice9** device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        *device = Referenced(device_);
        return D3D_OK;
    }
    HResult GetPool(ID3DXEffectPool** pool) override
    {
        if (!pool)
            return D3DERR_INVALIDCALL;
        *pool = Referenced<ID3DXEffectPool>(pool_);
        return D3D_OK;
    }
    // The device's shaders are kept in memory of its own and outlive a reset.
    HResult OnLostDevice() override { return D3D_OK; }
    HResult OnResetDevice() override { return D3D_OK; }

private:
    static bool SameAscii(const std::string& a, const char* b)
    {
        // The second text must not be null; callers check or pass a literal.
        const size_t n = std::strlen(b);
        if (a.size() != n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
                return false;
        return true;
    }

    D3DXHANDLE Handle(size_t index) const { return handles_.get() + index; }

    // The object a handle names; a text that is no handle of this effect is taken as a
    // name where names are accepted.
    Object* AnyObject(D3DXHANDLE handle)
    {
        // Decides by address alone whether a pointer is one of this effect's handles. It never
        // reads through the pointer, so a plain text is fine here and simply yields null.
        if (!handle || objects_.empty())
            return nullptr;
        const char* base = handles_.get();
        // std::less is used because the built-in comparison of pointers into unrelated objects has
        // no guaranteed result. A handle 7 bytes past the base names object 7.
        if (std::less_equal<const char*>()(base, handle) && std::less<const char*>()(handle, base + objects_.size()))
            return &objects_[size_t(handle - base)];
        return nullptr;
    }
    Object* Of(D3DXHANDLE handle, Object::Kind kind)
    {
        Object* o = AnyObject(handle);
        return o && o->kind == kind ? o : nullptr;
    }
    Object* Param(D3DXHANDLE handle)
    {
        // A real handle of the wrong kind ends here with null; falling through would take the
        // handle's bytes for a name.
        if (Object* o = AnyObject(handle))
            return o->kind == Object::Parameter || o->kind == Object::Annotation ? o : nullptr;
        if (!handle)
            return nullptr;
        // From here on the pointer is read as a terminated string. Only top-level parameters can
        // be found by name; elements and annotations need a handle.
        for (size_t i : topParameters_)
            if (objects_[i].name == handle)
                return &objects_[i];
        return nullptr;
    }
    // What annotations hang on: a handle, or a parameter's or a technique's name.
    Object* Annotated(D3DXHANDLE handle)
    {
        if (Object* o = AnyObject(handle))
            return o;
        // For bare names parameters come before techniques, so a parameter hides a technique of
        // the same name.
        if (Object* o = Param(handle))
            return o;
        return Technique(handle);
    }
    Object* Numeric(D3DXHANDLE handle)
    {
        Object* o = Param(handle);
        return o && IsNumeric(o->desc.Type) ? o : nullptr;
    }
    Object* Technique(D3DXHANDLE handle)
    {
        if (Object* o = AnyObject(handle))
            return o->kind == Object::Technique ? o : nullptr;
        if (!handle)
            return nullptr;
        for (size_t i : techniques_)
            if (objects_[i].name == handle)
                return &objects_[i];
        return nullptr;
    }
    static bool IsMatrix(const Object& o)
    {
        return o.desc.Class == D3DXPC_MATRIX_ROWS || o.desc.Class == D3DXPC_MATRIX_COLUMNS;
    }
    // The index counts from the object's first cell and is not checked; callers compare it with
    // cellCount first.
    static uint32_t& Cell(Object& o, size_t i) { return o.value->cells[o.firstCell + i]; }

    HResult SetInts(D3DXHANDLE parameter, const int32_t* values, uint32_t count, bool asBool)
    {
        Object* o = Numeric(parameter);
        if (!o || (!values && count))
            return D3DERR_INVALIDCALL;
        // For bools, any non-zero input is reduced to 1 before conversion, so a float parameter
        // given 7 through SetBool holds 1.0, but 7.0 through SetInt.
        for (uint32_t i = 0; i < count && i < o->cellCount; ++i)
            Cell(*o, i) = MakeCell(o->desc.Type, asBool ? int32_t(values[i] != 0) : values[i]);
        return D3D_OK;
    }
    HResult SetMatrices(D3DXHANDLE parameter, const D3DXMATRIX* matrices, uint32_t count, bool transpose)
    {
        Object* o = Numeric(parameter);
        if (!o || !matrices || !IsMatrix(*o))
            return D3DERR_INVALIDCALL;
        // Cells are filled row by row for both matrix classes; the class matters later, in
        // Registers. For a 4x3 matrix, element 1, row 2, column 1 is cell 12 + 6 + 1 = 19.
        // Matrices beyond the last whole element are ignored.
        const uint32_t rows = o->desc.Rows, columns = o->desc.Columns, size = rows * columns;
        for (uint32_t e = 0; e < count && (e + 1) * size <= o->cellCount; ++e)
            for (uint32_t r = 0; r < rows; ++r)
                for (uint32_t c = 0; c < columns; ++c)
                    Cell(*o, e * size + r * columns + c) =
                        MakeCell(o->desc.Type, transpose ? matrices[e].m[c][r] : matrices[e].m[r][c]);
        return D3D_OK;
    }
    HResult GetMatrices(D3DXHANDLE parameter, D3DXMATRIX* matrices, uint32_t count, bool transpose)
    {
        Object* o = Numeric(parameter);
        if (!o || !matrices || !IsMatrix(*o))
            return D3DERR_INVALIDCALL;
        const uint32_t rows = o->desc.Rows, columns = o->desc.Columns, size = rows * columns;
        if (size_t(count) * size > o->cellCount)
            return D3DERR_INVALIDCALL;
        for (uint32_t e = 0; e < count; ++e) {
            // Entries outside the parameter's rows and columns are returned as zero.
            matrices[e] = D3DXMATRIX{};
            for (uint32_t r = 0; r < rows; ++r)
                for (uint32_t c = 0; c < columns; ++c) {
                    // The swap applies to the caller's matrix, never to the stored cells, so a
                    // transposed set followed by a transposed get returns the same numbers.
                    const float v = CellFloat(o->desc.Type, Cell(*o, e * size + r * columns + c));
                    (transpose ? matrices[e].m[c][r] : matrices[e].m[r][c]) = v;
                }
        }
        return D3D_OK;
    }

    // -----------------------------------------------------------------------------------
    // Building

    StageObjects Stage(const fx::FxShaderCall& call)
    {
        StageObjects s;
        // An empty target means the pass names no shader for this stage.
        if (call.target.empty())
            return s;
        // The key must be spelled exactly as Create spells it, target, one space, function;
        // otherwise the stage would be taken as absent.
        auto found = stages_.find(call.target + " " + call.function);
        if (found != stages_.end()) {
            s.compiled = &found->second;
            s.versionWord = call.version;
        }
        return s;
    }

    // A null p leaves class, type, rows and columns for the caller to fill in, as AddAnnotations
    // does. The annotations and cell count of the object must be set before the call, because both
    // are read here.
    static D3DXPARAMETER_DESC Describe(const Object& o, const FxParameter* p, uint32_t elements)
    {
        D3DXPARAMETER_DESC d{};   // names are filled in when it is read: the objects still move
        if (p) {
            d.Class = p->cls;
            d.Type = p->type;
            d.Rows = p->rows;
            d.Columns = p->columns;
            d.Flags = p->shared ? D3DXPARAMETER_SHARED : 0;
        }
        d.Elements = elements;
        d.Annotations = uint32_t(o.annotations.size());
        d.Bytes = uint32_t(o.cellCount * 4);
        // Strings and textures are exchanged as pointers, so their size is that of a pointer.
        if (d.Type == D3DXPT_STRING || IsTexture(d.Type))
            d.Bytes = uint32_t(sizeof(void*));
        return d;
    }

    std::vector<size_t> AddAnnotations(const std::vector<fx::FxAnnotation>& annotations)
    {
        // The result lists the positions of the new objects in declaration order. The reference
        // taken inside the loop is good only until the next emplace_back.
        std::vector<size_t> out;
        for (const fx::FxAnnotation& a : annotations) {
            const size_t index = objects_.size();
            objects_.emplace_back();
            Object& o = objects_[index];
            o.kind = Object::Annotation;
            o.name = a.name;
            o.value = std::make_shared<Value>();
            o.value->type = a.type;
            o.value->text = a.text;
            for (double n : a.numbers)
                o.value->cells.push_back(MakeCell(a.type, float(n)));
            o.cellCount = o.value->cells.size();
            o.desc = Describe(o, nullptr, 0);
            o.desc.Class = a.cls;
            o.desc.Type = a.type;
            o.desc.Rows = a.rows;
            o.desc.Columns = a.columns;
            out.push_back(index);
        }
        return out;
    }

    // Appends the parameter, then its annotations, then one object per array element. A float4
    // array of 3 without annotations, placed at 10, gets elements at 11, 12 and 13 with first
    // cells 0, 4 and 8. Returns the parameter's position, or size_t(-1) when the pool refuses it.
    size_t AddParameter(const FxParameter& p, std::string& error)
    {
        auto value = std::make_shared<Value>();
        value->type = p.type;
        value->text = p.text;
        // Textures, strings and samplers have no cells, so the numeric accessors find nothing to
        // touch.
        const size_t perElement = IsNumeric(p.type) ? size_t(p.rows) * p.columns : 0;
        // An element count of 0 marks a parameter that is no array; it still needs room for one.
        const size_t count = perElement * std::max(1u, p.elements);
        value->cells.assign(count, 0);
        // Missing initial values stay zero and surplus ones are ignored.
        for (size_t i = 0; i < p.initial.size() && i < count; ++i)
            value->cells[i] = MakeCell(p.type, float(p.initial[i]));
        if (p.shared && pool_) {
            bool clash = false;
            // When the pool already has the value, the one built above is discarded: the initial
            // values of the effect that came first remain, along with whatever has been set since.
            // Without a pool a shared parameter is private to this effect.
            value = pool_->Share(p.name, {p.cls, p.type, p.rows, p.columns, p.elements}, value, clash);
            if (clash) {
                error = "error: shared parameter '" + p.name + "' differs from the one in the pool";
                return size_t(-1);
            }
        }
        const size_t index = objects_.size();
        objects_.emplace_back();
        {
            // The reference lives only in this block, because AddAnnotations below may move the
            // objects.
            Object& o = objects_[index];
            o.kind = Object::Parameter;
            o.name = p.name;
            o.semantic = p.semantic;
            o.value = value;
            o.cellCount = count;
            o.source = &p;
            o.firstRegister = p.firstRegister;
            // The parameter's registers are spread evenly over its elements: 8 registers for 2
            // matrices give 4 each.
            o.registersPerElement = p.registers / std::max(1u, p.elements);
        }
        std::vector<size_t> annotations = AddAnnotations(p.annotations);
        objects_[index].annotations = annotations;
        // Comes after the annotations are attached, so that their number is right.
        objects_[index].desc = Describe(objects_[index], &p, p.elements);
        for (uint32_t e = 0; e < p.elements; ++e) {
            const size_t element = objects_.size();
            objects_.emplace_back();
            Object& o = objects_[element];
            o.kind = Object::Parameter;
            // Elements carry the array's name but are not listed as top-level parameters, so a
            // lookup by name finds the array.
            o.name = p.name;
            o.semantic = p.semantic;
            // The same Value as the array's, not a copy: writing an element shows in the array at
            // once.
            o.value = value;
            o.firstCell = e * perElement;
            o.cellCount = perElement;
            o.source = &p;
            o.desc = Describe(o, &p, 0);
            objects_[index].children.push_back(element);
        }
        return index;
    }

    // -----------------------------------------------------------------------------------
    // Running

    HResult MakeShaders(PassRun& run)
    {
        // Only success is remembered this way; a failure clears the flag below, so the next call
        // tries again.
        if (run.made)
            return run.madeResult;
        run.made = true;
        run.madeResult = D3D_OK;
        for (StageObjects* s : {&run.vertex, &run.pixel}) {
            if (!s->compiled)
                continue;
            const fx::CompiledStage& c = *s->compiled;
            // The source record borrows the compiled stage's text and code, which stay in the
            // effect.
            const D3DSHADERSOURCE source{c.version, c.glsl.c_str(), c.spirv.data(), uint32_t(c.spirv.size()),
                                         c.constants};
            const HResult hr = s == &run.vertex ? device_->CreateVertexShader(&source, &run.vertexShader)
                                                : device_->CreatePixelShader(&source, &run.pixelShader);
            if (FAILED(hr))
                run.madeResult = hr;
        }
        // The two shaders are kept or dropped together, so a pass never runs with one half
        // created.
        if (FAILED(run.madeResult)) {
            SafeRelease(run.vertexShader);
            SafeRelease(run.pixelShader);
            run.made = false;   // a later device may take them
            return run.madeResult == D3D_OK ? D3DERR_INVALIDCALL : run.madeResult;
        }
        return D3D_OK;
    }

    // Used for names that come from the effect's own states and samplers. The object count, which
    // is no valid position, means not found.
    const Object* TopParameter(const std::string& name) const
    {
        const size_t i = IndexNamed(topParameters_, name.c_str());
        return i < objects_.size() ? &objects_[i] : nullptr;
    }

    // The handle of a list's entry by position or by name; null past the end or for none.
    D3DXHANDLE At(const std::vector<size_t>& list, uint32_t index) const
    {
        return index < list.size() ? Handle(list[index]) : nullptr;
    }
    D3DXHANDLE Named(const std::vector<size_t>& list, const char* name) const
    {
        const size_t i = IndexNamed(list, name);
        return i < objects_.size() ? Handle(i) : nullptr;
    }
    size_t IndexNamed(const std::vector<size_t>& list, const char* name) const
    {
        // Compares case-sensitively and returns the first match. A null name is simply not found.
        if (name)
            for (size_t i : list)
                if (objects_[i].name == name)
                    return i;
        return objects_.size();
    }

    // Applies everything a sampler parameter declares to one device stage. The texture is looked
    // up by name at each call, so one set since the last commit takes effect; a name that matches
    // no parameter clears the stage.
    void ApplySampler(uint32_t stage, const Object* sampler)
    {
        if (!sampler || !sampler->source)
            return;
        for (const FxState& s : sampler->source->samplerStates) {
            if (s.kind == FxState::Texture) {
                const Object* texture = TopParameter(s.reference);
                device_->SetTexture(stage, texture ? texture->value->texture : nullptr);
            } else {
                device_->SetSamplerState(stage, D3DSAMPLERSTATETYPE(s.state), s.value);
            }
        }
    }

    void ApplyState(const FxState& state)
    {
        // Values are passed on as the parser left them. A sampler object expands into the texture
        // and all sampler states it declares.
        switch (state.kind) {
        case FxState::Render:
            device_->SetRenderState(D3DRENDERSTATETYPE(state.state), state.value);
            break;
        case FxState::Sampler:
            device_->SetSamplerState(state.stage, D3DSAMPLERSTATETYPE(state.state), state.value);
            break;
        case FxState::Texture: {
            const Object* texture = TopParameter(state.reference);
            device_->SetTexture(state.stage, texture ? texture->value->texture : nullptr);
            break;
        }
        case FxState::SamplerObject:
            ApplySampler(state.stage, TopParameter(state.reference));
            break;
        }
    }

    // The constant registers of one stage, as the shader reads them: each number in a
    // float register, a matrix a register per column (per row for row_major).
    void Registers(uint32_t count, std::vector<float>& out) const
    {
        // Rebuilt from zero each time, so registers that no parameter covers are uploaded as 0.
        out.assign(size_t(count) * 4, 0.0f);
        for (size_t i : topParameters_) {
            const Object& o = objects_[i];
            // Without a register the parameter takes no part in the constants.
            if (o.firstRegister < 0)
                continue;
            const uint32_t rows = o.desc.Rows, columns = o.desc.Columns;
            const uint32_t elements = std::max(1u, o.desc.Elements);
            const bool byColumn = o.desc.Class == D3DXPC_MATRIX_COLUMNS;
            const bool matrix = IsMatrix(o);
            for (uint32_t e = 0; e < elements; ++e) {
                // A top-level parameter's cells begin at 0, so element e starts after e whole
                // elements.
                const size_t cells = size_t(e) * rows * columns;
                const uint32_t base = uint32_t(o.firstRegister) + e * o.registersPerElement;
                for (uint32_t r = 0; r < rows; ++r)
                    for (uint32_t c = 0; c < columns; ++c) {
                        // In a column-major matrix at register 8, row 2 of column 1 lands in
                        // register 9, lane 2; in a row-major one it lands in register 10, lane 1.
                        // Scalars and vectors use the single register at base, with the column as
                        // lane.
                        const uint32_t reg = matrix ? base + (byColumn ? c : r) : base;
                        const uint32_t lane = matrix ? (byColumn ? r : c) : c;
                        // Each stage uploads only as many registers as it declares, while the
                        // parameter list serves both; whatever lies past this stage's count is
                        // left out.
                        if (reg >= count || lane >= 4)
                            continue;
                        out[size_t(reg) * 4 + lane] =
                            CellFloat(o.desc.Type, o.value->cells[cells + size_t(r) * columns + c]);
                    }
            }
        }
    }

    // Parameters that stand for a state of the device rather than a value of their own:
    // "TEXTUREFACTOR" takes the texture factor as a colour, red first, at every commit.
    void ReadDeviceStateParameters()
    {
        for (size_t i : topParameters_) {
            Object& o = objects_[i];
            if (!IsNumeric(o.desc.Type) || o.cellCount == 0 || !SameAscii(o.semantic, "TEXTUREFACTOR"))
                continue;
            uint32_t argb = 0;
            // When the device cannot report the factor, the parameter keeps its previous value.
            if (FAILED(device_->GetRenderState(D3DRS_TEXTUREFACTOR, &argb)))
                continue;
            // The state is packed as ARGB: 0x80FF0000 becomes red 1, green 0, blue 0, alpha about
            // 0.502. A float3 parameter takes just the colour.
            const float rgba[4] = {float(argb >> 16 & 0xFF) / 255, float(argb >> 8 & 0xFF) / 255,
                                   float(argb & 0xFF) / 255, float(argb >> 24) / 255};
            for (size_t c = 0; c < o.cellCount && c < 4; ++c)
                o.value->cells[o.firstCell + c] = MakeCell(o.desc.Type, rgba[c]);
        }
    }

    // Uploads current values for a pass whose shaders are already set. A failed upload does not
    // stop the rest; the last failure is what the caller gets.
    HResult Commit(PassRun& run)
    {
        HResult result = D3D_OK;
        // Must run before the registers are filled, or the shaders would see the previous texture
        // factor.
        ReadDeviceStateParameters();
        std::vector<float> registers;
        if (run.vertex.compiled && run.vertex.compiled->constants) {
            Registers(run.vertex.compiled->constants, registers);
            if (HResult hr = device_->SetVertexShaderConstantF(0, registers.data(), run.vertex.compiled->constants);
                FAILED(hr))
                result = hr;
        }
        if (run.pixel.compiled) {
            const fx::CompiledStage& ps = *run.pixel.compiled;
            if (ps.constants) {
                Registers(ps.constants, registers);
                if (HResult hr = device_->SetPixelShaderConstantF(0, registers.data(), ps.constants); FAILED(hr))
                    result = hr;
            }
            // A sampler's position in the compiled stage is its device stage. As this follows the
            // pass's own states, a sampler's declaration overrides what the pass set for the same
            // stage.
            for (size_t s = 0; s < ps.samplers.size(); ++s)
                ApplySampler(uint32_t(s), TopParameter(ps.samplers[s]));
        }
        return result;
    }

    // The states the technique's passes assign, as the device has them before Begin.
    void SaveStates(const Object& technique)
    {
        // Gathers the states of every pass first, so one save at Begin covers the whole technique.
        // Sets remove duplicates: a state assigned by three passes is read once.
        savedRender_.clear();
        savedSampler_.clear();
        std::set<uint32_t> render;
        std::set<std::pair<uint32_t, uint32_t>> sampler;
        bool shaders = false;
        // Samplers bring in states indirectly, both from sampler objects assigned in a pass and
        // from those the pixel shader uses, just as BeginPass and Commit apply them.
        auto addSampler = [&](uint32_t stage, const Object* object) {
            if (object && object->source)
                for (const FxState& s : object->source->samplerStates)
                    if (s.kind == FxState::Sampler)
                        sampler.insert({stage, s.state});
        };
        for (size_t p : technique.children) {
            const PassRun& run = passes_[objects_[p].pass];
            for (const FxState& s : run.pass->states) {
                if (s.kind == FxState::Render)
                    render.insert(s.state);
                else if (s.kind == FxState::Sampler)
                    sampler.insert({s.stage, s.state});
                else if (s.kind == FxState::SamplerObject)
                    addSampler(s.stage, TopParameter(s.reference));
            }
            if (run.pixel.compiled)
                for (size_t s = 0; s < run.pixel.compiled->samplers.size(); ++s)
                    addSampler(uint32_t(s), TopParameter(run.pixel.compiled->samplers[s]));
            shaders = shaders || run.pass->vertex.assigned || run.pass->pixel.assigned;
        }
        for (uint32_t state : render) {
            uint32_t value = 0;
            // A state the device cannot report is left out, and End will then not touch it.
            if (SUCCEEDED(device_->GetRenderState(D3DRENDERSTATETYPE(state), &value)))
                savedRender_.push_back({state, value});
        }
        if (!(saveFlags_ & D3DXFX_DONOTSAVESAMPLERSTATE))
            for (const auto& [stage, state] : sampler) {
                uint32_t value = 0;
                if (SUCCEEDED(device_->GetSamplerState(stage, D3DSAMPLERSTATETYPE(state), &value)))
                    savedSampler_.push_back({{stage, state}, value});
            }
        savedShaders_ = shaders && !(saveFlags_ & D3DXFX_DONOTSAVESHADERSTATE);
        // Both shaders are saved even if the passes assign only one. The device hands out
        // references, which RestoreStates releases.
        if (savedShaders_) {
            device_->GetVertexShader(&savedVertexShader_);
            device_->GetPixelShader(&savedPixelShader_);
        }
    }
    void RestoreStates()
    {
        // With this flag Begin saved nothing, so there is nothing to put back.
        if (saveFlags_ & D3DXFX_DONOTSAVESTATE)
            return;
        for (const auto& [state, value] : savedRender_)
            device_->SetRenderState(D3DRENDERSTATETYPE(state), value);
        for (const auto& [key, value] : savedSampler_)
            device_->SetSamplerState(key.first, D3DSAMPLERSTATETYPE(key.second), value);
        if (savedShaders_) {
            // Set back before the saved references are released, so the shaders stay alive through
            // the call. A null shader is restored as null.
            device_->SetVertexShader(savedVertexShader_);
            device_->SetPixelShader(savedPixelShader_);
            SafeRelease(savedVertexShader_);
            SafeRelease(savedPixelShader_);
        }
        savedRender_.clear();
        savedSampler_.clear();
        savedShaders_ = false;
    }

    IDirect3DDevice9* device_;
    Pool* pool_;
    // Objects and passes point into this description and into the stages below; neither may be
    // modified after Build.
    FxEffect fx_;
    std::map<std::string, fx::CompiledStage> stages_;
    std::vector<Object> objects_;
    // Positions in objects_, in declaration order. They decide what can be reached by index or by
    // bare name.
    std::vector<size_t> topParameters_, techniques_;
    std::vector<PassRun> passes_;
    // Its address range defines which pointers count as handles, so it is allocated once, when the
    // number of objects is final.
    std::unique_ptr<char[]> handles_;
    int currentTechnique_ = -1;
    bool begun_ = false;
    // Position of the running pass in objects_, not its number within the technique; -1 between
    // passes.
    int passBegun_ = -1;
    uint32_t saveFlags_ = 0;
    std::vector<std::pair<uint32_t, uint32_t>> savedRender_;
    // Each entry is a stage and a sampler state, followed by the value found at Begin.
    std::vector<std::pair<std::pair<uint32_t, uint32_t>, uint32_t>> savedSampler_;
    bool savedShaders_ = false;
    IDirect3DVertexShader9* savedVertexShader_ = nullptr;
    IDirect3DPixelShader9* savedPixelShader_ = nullptr;
};

// The caller owns the buffer. An empty text gives null, so a non-null buffer means there is
// something to read; a caller without interest may pass null.
void Hand(ID3DXBuffer** errors, const std::string& text)
{
    if (errors)
        *errors = text.empty() ? nullptr : new Buffer(text);
}

// Opens includes through the caller's handler.
fx::IncludeOpener HandlerOpener(ID3DXInclude* include)
{
    // The handler is captured as a bare pointer, so it must live as long as the opener. The text
    // is copied before Close, after which the handler may free its data.
    return [include](const std::string& name, bool system, const std::string&, std::string& text) {
        const void* data = nullptr;
        uint32_t bytes = 0;
        if (FAILED(include->Open(system ? D3DXINC_SYSTEM : D3DXINC_LOCAL, name.c_str(), nullptr, &data, &bytes)))
            return false;
        text.assign(static_cast<const char*>(data), bytes);
        include->Close(data);
        return true;
    };
}

bool ReadWhole(const std::string& path, std::string& text)
{
    // Binary mode keeps the bytes as they are, without line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A name of an #include line that stays inside the folder it is looked up in.
bool StaysInside(const std::string& name)
{
    // Refuses paths from a root, in either slash style, and names with a drive letter such as
    // "c:x".
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
        return false;
    size_t start = 0;
    // Goes through the name part by part and refuses any part that is exactly "..": "a/../b"
    // fails, "a..b/c" passes. The loop condition includes the end, so an empty last part, as in
    // "a/", is visited and ends the loop.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// Includes beside the effect file, never outside its folder.
fx::IncludeOpener FolderOpener(const std::u16string& folder)
{
    // The folder is captured by value, so the opener does not depend on the caller's string. An
    // include inside an include is still looked up in the effect's folder, because the including
    // file's name is ignored.
    return [folder](const std::string& name, bool, const std::string&, std::string& text) {
        if (!StaysInside(name))
            return false;
        const std::u16string path = folder.empty() ? Utf8ToUtf16(name) : folder + u"\\" + Utf8ToUtf16(name);
        return ReadWhole(ResolvePath(path), text);
    };
}

HResult Create(IDirect3DDevice9* device, const std::string& source, const std::string& file, const D3DXMACRO* defines,
               const fx::IncludeOpener& open, uint32_t flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
               ID3DXBuffer** errors)
{
    // Both outputs are cleared before any check, so they hold defined values on every failure.
    if (effect)
        *effect = nullptr;
    if (errors)
        *errors = nullptr;
    // Sharing needs the Pool class above; another implementation of the interface yields null here
    // and is refused.
    auto* ownPool = dynamic_cast<Pool*>(pool);
    if (!device || !effect || (pool && !ownPool))
        return D3DERR_INVALIDCALL;
    std::string text, log;
    // Filled by the preprocessor and handed on to the parser.
    std::map<std::string, std::string> sources;
    if (!fx::Preprocess(source, file, defines, open, text, log, &sources)) {
        Hand(errors, log);
        return E_FAIL;
    }
    FxEffect description;
    std::string error;
    if (!fx::ParseEffect(text, file, description, error, &sources)) {
        Hand(errors, error + "\n");
        return E_FAIL;
    }
    std::map<std::string, fx::CompiledStage> stages;
    std::string warnings;
    for (const fx::FxTechnique& technique : description.techniques)
        for (const fx::FxPass& pass : technique.passes)
            for (const fx::FxShaderCall* call : {&pass.vertex, &pass.pixel}) {
                if (call->target.empty())
                    continue;
                const std::string key = call->target + " " + call->function;
                // Passes that use the same target and function share one compilation: "ps_3_0
                // main" named in two passes is compiled once.
                if (stages.count(key))
                    continue;
                std::string stageLog;
                fx::CompiledStage compiled;
                if (!fx::CompileStage(description.hlsl, call->function, call->version, flags, compiled, stageLog)) {
                    // One stage that does not compile fails the whole effect, and no effect object
                    // exists yet at this point.
                    Hand(errors, file + ": " + key + ":\n" + stageLog);
                    return E_FAIL;
                }
                if (!stageLog.empty())
                    warnings += file + ": " + key + ":\n" + stageLog;
                stages.emplace(key, std::move(compiled));
            }
    auto* made = new Effect(device, ownPool);
    if (!made->Build(std::move(description), std::move(stages), error)) {
        // Gives up the half-built effect, which in turn lets go of its device and pool references.
        made->Release();
        Hand(errors, error + "\n");
        return E_FAIL;
    }
    // Success may still come with a text: the compiler's messages for stages that compiled.
    Hand(errors, warnings);
    *effect = made;
    return D3D_OK;
}

} // namespace

// The caller owns the new pool and passes it to each effect that is to share parameters; an effect
// keeps its own reference.
HResult D3DXCreateEffectPool(ID3DXEffectPool** pool)
{
    if (!pool)
        return D3DERR_INVALIDCALL;
    *pool = new Pool();
    return D3D_OK;
}

HResult D3DXCreateEffect(IDirect3DDevice9* device, const void* data, uint32_t bytes, const D3DXMACRO* defines,
                         ID3DXInclude* include, uint32_t flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                         ID3DXBuffer** errors)
{
    // Create is not reached on this path, so the output has to be cleared here.
    if (!data && bytes) {
        if (effect)
            *effect = nullptr;
        return D3DERR_INVALIDCALL;
    }
    const std::string source(static_cast<const char*>(data), bytes);
    // Text in memory has no folder to search, so without a handler an empty opener is passed on.
    const fx::IncludeOpener open = include ? HandlerOpener(include) : fx::IncludeOpener{};
    // The name stands in for a file name at the head of compile messages.
    return Create(device, source, "memory", defines, open, flags, pool, effect, errors);
}

HResult D3DXCreateEffectFromFileW(IDirect3DDevice9* device, const char16_t* file, const D3DXMACRO* defines,
                                  ID3DXInclude* include, uint32_t flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                                  ID3DXBuffer** errors)
{
    // Cleared here as well as in Create, because a missing or unreadable file returns before
    // Create is called.
    if (effect)
        *effect = nullptr;
    if (errors)
        *errors = nullptr;
    if (!file)
        return D3DERR_INVALIDCALL;
    const std::u16string name(file);
    std::string source;
    if (!ReadWhole(ResolvePath(name), source)) {
        Hand(errors, Utf16ToUtf8(name) + ": error: cannot open the file\n");
        return D3DERR_NOTFOUND;
    }
    // Either slash ends the folder part: "fx\water.fx" gives "fx", and a bare "water.fx" gives an
    // empty folder, so includes are opened by their names as they stand.
    const size_t slash = name.find_last_of(u"\\/");
    const std::u16string folder = slash == std::u16string::npos ? u"" : name.substr(0, slash);
    // A handler from the caller replaces the folder lookup entirely; the two are not combined.
    const fx::IncludeOpener open = include ? HandlerOpener(include) : FolderOpener(folder);
    return Create(device, source, Utf16ToUtf8(name), defines, open, flags, pool, effect, errors);
}

// Reads the version from the first word, which is all that the function pointers in a pass
// description offer. Null, as for a pass without that shader, gives 0.
uint32_t D3DXGetShaderVersion(const uint32_t* function)
{
    return function ? function[0] : 0;
}

} // namespace pf

#pragma once
#include "platform/fx/pfEffect.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Our own reader of the ".fx" form, after preprocessing: parameters with semantics,
// annotations and initial values, `shared`, texture declarations, samplers with their
// `sampler_state` blocks, techniques and passes with annotations, states and `compile`
// targets. What remains (functions, structs, plain globals, bare samplers) is the HLSL
// that the shader compiler gets; each numeric parameter is given its own constant
// registers there, as Direct3D 9 numbers them.
namespace pf::fx {

// A value of an annotation or an initial value: numbers for bool, int and float (cells in
// element order, each matrix row by row), or a text.
struct FxAnnotation {
    std::string name;
    D3DXPARAMETER_CLASS cls = D3DXPC_SCALAR;
    D3DXPARAMETER_TYPE type = D3DXPT_VOID;
    uint32_t rows = 1, columns = 1;
    std::vector<double> numbers;
    std::string text;
};

// A state a pass or a sampler block assigns.
struct FxState {
    enum Kind { Render, Sampler, Texture, SamplerObject } kind = Render;
    uint32_t state = 0;       // D3DRS_ or D3DSAMP_ number
    uint32_t stage = 0;       // the [n] of sampler and texture states
    uint32_t value = 0;
    std::string reference;    // the texture or sampler parameter named
};

struct FxParameter {
    std::string name, semantic;
    D3DXPARAMETER_CLASS cls = D3DXPC_SCALAR;
    D3DXPARAMETER_TYPE type = D3DXPT_VOID;
    uint32_t rows = 1, columns = 1, elements = 0;
    bool shared = false;
    std::vector<FxAnnotation> annotations;
    std::vector<double> initial;   // empty: zeros
    std::string text;              // a string's initial text
    // Constant registers: -1 for a parameter the shaders do not read from registers.
    int firstRegister = -1;
    uint32_t registers = 0;
    std::vector<FxState> samplerStates;   // of a sampler's sampler_state block
};

struct FxShaderCall {
    bool assigned = false;  // the pass sets this stage's shader (to none when target is empty)
    std::string target;     // "vs_1_1"
    std::string function;
    uint32_t version = 0;
};

struct FxPass {
    std::string name;
    std::vector<FxAnnotation> annotations;
    std::vector<FxState> states;
    FxShaderCall vertex, pixel;
};

struct FxTechnique {
    std::string name;
    std::vector<FxAnnotation> annotations;
    std::vector<FxPass> passes;
};

struct FxEffect {
    std::vector<FxParameter> parameters;
    std::vector<FxTechnique> techniques;
    std::string hlsl;            // keeps the lines of the preprocessed text
    uint32_t registers = 0;      // constant registers the parameters take
};

// The most constant registers a stage reads, and the largest array the reader accepts.
constexpr uint32_t kMaxRegisters = 256;
constexpr uint32_t kMaxElements = 4096;

// Reads preprocessed text (with its #line marks). `file` names the main file in errors.
// False with the error as "file(line,column): error: text"; columns count in the files
// as written when `sources` (by file name) is given, else in the preprocessed text.
bool ParseEffect(const std::string& text, const std::string& file, FxEffect& effect, std::string& error,
                 const std::map<std::string, std::string>* sources = nullptr);

// The version word of a compile target ("vs_1_1" is 0xFFFE0101); 0 for an unknown one.
uint32_t TargetVersion(const std::string& target);

} // namespace pf::fx

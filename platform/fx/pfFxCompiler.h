#pragma once
#include "platform/fx/pfEffect.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The effect's shader bodies through glslang (preprocessing, HLSL in its Direct3D 9 mode
// to SPIR-V) and SPIRV-Cross (SPIR-V to GLSL 450 for separate shader objects).
namespace pf::fx {

// Finds an included file: its text, or false when there is none. `includer` names the
// file that holds the #include line.
using IncludeOpener = std::function<bool(const std::string& name, bool system, const std::string& includer,
                                         std::string& text)>;

// Runs the preprocessor over an effect's text with its macros and includes. The result
// keeps the lines of each file, with #line marks where files change; `sources` (may be
// null) gets the text of every file read, by the name the marks give it.
bool Preprocess(const std::string& source, const std::string& file, const D3DXMACRO* defines,
                const IncludeOpener& open, std::string& text, std::string& log,
                std::map<std::string, std::string>* sources = nullptr);

// One compiled shader stage.
struct CompiledStage {
    uint32_t version = 0;
    std::vector<uint32_t> spirv;
    std::string glsl;
    uint32_t constants = 0;              // vec4 registers of `_Global` it reads
    std::vector<std::string> samplers;   // the sampler parameter bound at each stage
};

// Compiles the function `entry` of the effect's HLSL for the stage of `version`.
// Inputs, outputs and varyings get their locations from their semantics
// (VertexAttributeLocation, VaryingLocation); samplers are bound to stages in the
// order the stage uses them. `flags` are the D3DXSHADER_ flags.
bool CompileStage(const std::string& hlsl, const std::string& entry, uint32_t version, uint32_t flags,
                  CompiledStage& stage, std::string& log);

} // namespace pf::fx

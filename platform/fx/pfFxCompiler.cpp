/*
 * Takes effect text to what the device runs in two separate steps. Preprocess expands macros and
 * includes through glslang and hands back plain text. CompileStage takes HLSL and one entry
 * function to SPIR-V, then CrossCompiler turns that into GLSL 450 and fills in the constant count,
 * the interface locations and the sampler order of the same CompiledStage. Both steps make glslang
 * ready first, answer false on failure, and append their messages to the caller's log without
 * clearing it.
 */
#include "platform/fx/pfFxCompiler.h"

#include "platform/gfx/pfGfxTypes.h"
#include "platform/os/pfAsciiCase.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>

#include <cctype>
#include <cstring>
#include <list>
#include <memory>

namespace pf::fx {
namespace {

// glslang keeps process-wide tables; they are made once and kept to the end.
void InitializeOnce()
{
    // A local static is initialised once even when two threads arrive together, so both entry
    // points can call this before they make a shader object.
    static const bool ready = glslang::InitializeProcess();
    (void)ready;
}

// Given both as the dialect version and as the default version, so that preprocessing and
// compilation read the source alike.
constexpr int kHlslVersion = 100;
// Includes up to this depth are opened and deeper ones refused, which ends a file that includes
// itself.
constexpr size_t kMaxIncludeDepth = 32;

// One set of rules for preprocessing, parsing and linking. The Direct3D 9 flag makes a `sampler` a
// texture and sampler in one, which CrossCompiler then finds among the sampled images.
const EShMessages kMessages = EShMessages(EShMsgReadHlsl | EShMsgHlslDX9Compatible | EShMsgSpvRules |
                                          EShMsgHlslLegalization);

// Passes glslang's include requests to the caller's IncludeOpener. The opener and the source map
// are borrowed and must outlive this object.
class Includer : public glslang::TShader::Includer {
public:
    Includer(const IncludeOpener& open, std::string mainFile, std::map<std::string, std::string>* sources)
        : open_(open), mainFile_(std::move(mainFile)), sources_(sources)
    {
    }

    IncludeResult* includeSystem(const char* name, const char* includer, size_t depth) override
    {
        return Include(name, includer, depth, true);
    }
    IncludeResult* includeLocal(const char* name, const char* includer, size_t depth) override
    {
        return Include(name, includer, depth, false);
    }
    // Frees the result object alone; the text it points to stays in texts_. Deleting null does
    // nothing.
    void releaseInclude(IncludeResult* result) override { delete result; }

private:
    // Null means not found. After a failed local search glslang tries the system search, so a
    // quoted name can arrive here twice. With no includer name the main file is the parent.
    IncludeResult* Include(const char* name, const char* includer, size_t depth, bool system)
    {
        if (!open_ || depth > kMaxIncludeDepth)
            return nullptr;
        std::string text;
        const std::string parent = includer && *includer ? includer : mainFile_;
        if (!open_(name, system, parent, text))
            return nullptr;
        // Copied before the move below empties `text`. The key is the name as the #include line
        // writes it, which the result carries too.
        if (sources_)
            (*sources_)[name] = text;
        // IncludeResult keeps a bare pointer to the characters. List nodes stay where they are,
        // while a growing vector would move its strings and leave that pointer dangling.
        texts_.push_back(std::move(text));
        return new IncludeResult(name, texts_.back().data(), texts_.back().size(), nullptr);
    }

    const IncludeOpener& open_;
    std::string mainFile_;
    std::map<std::string, std::string>* sources_;
    std::list<std::string> texts_;   // alive until the preprocessor is done
};

// The macros {"A", "1"} and {"B", null} become "#define A 1" and "#define B", one to a line. A
// null list gives an empty preamble.
std::string Preamble(const D3DXMACRO* defines)
{
    std::string preamble;
    for (const D3DXMACRO* d = defines; d && d->Name; ++d) {
        preamble += "#define ";
        preamble += d->Name;
        if (d->Definition && *d->Definition) {
            preamble += ' ';
            // A line break would end the macro and start another line of the preamble.
            for (const char* c = d->Definition; *c; ++c)
                preamble += (*c == '\n' || *c == '\r') ? ' ' : *c;
        }
        preamble += '\n';
    }
    return preamble;
}

// The index of a semantic with a number at its end ("COLOR1", "SV_Target"); -1 when the
// name is not `prefix` with an index.
int SemanticIndex(const std::string& semantic, const char* prefix)
{
    // `prefix` must be in upper case, as just the semantic is folded. With "COLOR", "color1" gives
    // 1 and "COLOR" gives 0; "COLOR10" gives -1, because one digit at most is read.
    const size_t n = std::strlen(prefix);
    if (semantic.size() < n)
        return -1;
    for (size_t i = 0; i < n; ++i)
        if (AsciiUpper(semantic[i]) != prefix[i])
            return -1;
    if (semantic.size() == n)
        return 0;
    if (semantic.size() > n + 1 || !std::isdigit(static_cast<unsigned char>(semantic[n])))
        return -1;
    return semantic[n] - '0';
}

// One object serves one Run. The context owns what SPIRV-Cross hands out, the GLSL text included,
// and the destructor frees it in one go.
class CrossCompiler {
public:
    ~CrossCompiler()
    {
        if (context_)
            spvc_context_destroy(context_);
    }

    // Flattening, locations and bindings are set before spvc_compiler_compile, since the GLSL is
    // written from them.
    bool Run(const std::vector<uint32_t>& spirv, bool vertex, CompiledStage& stage, std::string& log)
    {
        if (spvc_context_create(&context_) != SPVC_SUCCESS)
            return Error(log, "cannot start SPIRV-Cross");
        spvc_parsed_ir ir = nullptr;
        if (spvc_context_parse_spirv(context_, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS)
            return Error(log);
        // The compiler takes over `ir`, so nothing here may use or free it afterwards.
        if (spvc_context_create_compiler(context_, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                         &compiler_) != SPVC_SUCCESS)
            return Error(log);
        spvc_compiler_options options = nullptr;
        spvc_compiler_create_compiler_options(compiler_, &options);
        spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 450);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_SEPARATE_SHADER_OBJECTS, SPVC_TRUE);
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_VULKAN_SEMANTICS, SPVC_FALSE);
        spvc_compiler_install_compiler_options(compiler_, options);

        spvc_resources resources = nullptr;
        if (spvc_compiler_create_shader_resources(compiler_, &resources) != SPVC_SUCCESS)
            return Error(log);
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;

        // The constant registers: the one `$Global` block, as a vec4 array.
        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
        for (size_t i = 0; i < count; ++i) {
            spvc_type type = spvc_compiler_get_type_handle(compiler_, list[i].base_type_id);
            size_t size = 0;
            spvc_compiler_get_declared_struct_size(compiler_, type, &size);
            // Bytes are rounded up to whole registers: 20 bytes give (20 + 15) / 16 = 2.
            stage.constants = uint32_t((size + 15) / 16);
            if (spvc_compiler_flatten_buffer_block(compiler_, list[i].id) != SPVC_SUCCESS)
                return Error(log);
        }

        // Interface variables meet by semantic, through one table with the device.
        for (const bool input : {true, false}) {
            spvc_resources_get_resource_list_for_type(
                resources, input ? SPVC_RESOURCE_TYPE_STAGE_INPUT : SPVC_RESOURCE_TYPE_STAGE_OUTPUT, &list, &count);
            for (size_t i = 0; i < count; ++i) {
                // Built-ins such as the clip position are matched by the API and take no location.
                if (spvc_compiler_has_decoration(compiler_, list[i].id, SpvDecorationBuiltIn))
                    continue;
                const char* text = spvc_compiler_get_decoration_string(compiler_, list[i].id, SpvDecorationUserSemantic);
                const std::string semantic = text ? text : "";
                // A negative value means no match. For a pixel output the larger of two lookups
                // wins: "COLOR1" gives max(1, -1) = 1.
                int location = -1;
                // CompileStage renames POSITION throughout a vertex shader, inputs included, so an
                // input that arrives as SV_POSITION is looked up under its old name.
                if (vertex && input)
                    location = VertexAttributeLocation(SemanticIndex(semantic, "SV_POSITION") == 0 ? "POSITION"
                                                                                                   : semantic.c_str());
                else if (!vertex && !input)
                    location = std::max(SemanticIndex(semantic, "COLOR"), SemanticIndex(semantic, "SV_TARGET"));
                else
                    location = VaryingLocation(semantic.c_str());
                if (location < 0)
                    return Error(log, std::string(vertex ? "vertex" : "pixel") + " shader " + (input ? "input" : "output") +
                                          " '" + list[i].name + "' has an unsupported semantic '" + semantic + "'");
                spvc_compiler_set_decoration(compiler_, list[i].id, SpvDecorationLocation, unsigned(location));
            }
        }

        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, &list, &count);
        if (vertex && count > 0)
            return Error(log, "vertex shader textures are not supported");
        for (size_t i = 0; i < count; ++i) {
            // The binding and the place in stage.samplers must stay the same number, because the
            // list tells which parameter belongs at which stage.
            spvc_compiler_set_decoration(compiler_, list[i].id, SpvDecorationBinding, unsigned(i));
            stage.samplers.push_back(spvc_compiler_get_name(compiler_, list[i].id));
        }
        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, &list, &count);
        if (count > 0)
            return Error(log, "separate textures are not supported: sample through samplers");

        const char* glsl = nullptr;
        if (spvc_compiler_compile(compiler_, &glsl) != SPVC_SUCCESS)
            return Error(log);
        // The text belongs to the context, so it is copied before the destructor runs.
        stage.glsl = glsl;
        return true;
    }

private:
    // Answers false so that callers can log and return in one expression. An empty `text` stands
    // for SPIRV-Cross's own last message.
    bool Error(std::string& log, const std::string& text = {})
    {
        log += "error: ";
        log += text.empty() && context_ ? spvc_context_get_last_error_string(context_) : text;
        log += '\n';
        return false;
    }

    spvc_context context_ = nullptr;
    spvc_compiler compiler_ = nullptr;
};

} // namespace

bool Preprocess(const std::string& source, const std::string& file, const D3DXMACRO* defines,
                const IncludeOpener& open, std::string& text, std::string& log,
                std::map<std::string, std::string>* sources)
{
    if (sources)
        (*sources)[file] = source;
    InitializeOnce();
    // Nothing is parsed here, so the stage does not have to match the shaders in the effect.
    glslang::TShader shader(EShLangVertex);
    const char* strings[] = {source.c_str()};
    const int lengths[] = {int(source.size())};
    const char* names[] = {file.c_str()};
    shader.setStringsWithLengthsAndNames(strings, lengths, names, 1);
    shader.setEnvInput(glslang::EShSourceHlsl, EShLangVertex, glslang::EShClientOpenGL, kHlslVersion);
    // glslang keeps the pointer it is given, so the string needs a name that lives until
    // preprocess returns.
    const std::string preamble = Preamble(defines);
    shader.setPreamble(preamble.c_str());
    Includer includer(open, file, sources);
    text.clear();
    const bool ok = shader.preprocess(GetDefaultResources(), kHlslVersion, ENoProfile, false, false, kMessages, &text,
                                      includer);
    log += shader.getInfoLog();
    return ok;
}

bool CompileStage(const std::string& hlsl, const std::string& entry, uint32_t version, uint32_t flags,
                  CompiledStage& stage, std::string& log)
{
    InitializeOnce();
    // Samplers are appended later, so a stage used before has to be emptied first.
    stage = CompiledStage{};
    stage.version = version;
    // The upper half of the version word tells the stage: 0xFFFE0200 >> 16 is 0xFFFE, a vertex
    // shader. Other values compile as pixel shaders.
    const bool vertex = (version >> 16) == 0xFFFE;
    const EShLanguage language = vertex ? EShLangVertex : EShLangFragment;
    glslang::TShader shader(language);
    const char* strings[] = {hlsl.c_str()};
    const int lengths[] = {int(hlsl.size())};
    shader.setStringsWithLengths(strings, lengths, 1);
    shader.setEntryPoint(entry.c_str());
    shader.setSourceEntryPoint(entry.c_str());
    // A Direct3D 9 POSITION output is the position, which glslang would make a plain
    // varying; inputs of that name stay vertex data.
    if (vertex)
        shader.setPreamble("#define POSITION SV_Position\n#define POSITION0 SV_Position\n");
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientOpenGL, kHlslVersion);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Makes glslang write the HLSL semantics into the SPIR-V. Without them CrossCompiler would
    // read empty semantics and could assign no locations.
    shader.setEnvTargetHlslFunctionality1();
    if (!shader.parse(GetDefaultResources(), kHlslVersion, false, kMessages)) {
        log += shader.getInfoLog();
        return false;
    }
    log += shader.getInfoLog();
    // Declared after `shader` so that it is destroyed first; glslang requires a linked program to
    // go before its shaders.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(kMessages)) {
        log += program.getInfoLog();
        return false;
    }
    glslang::SpvOptions options;
    options.generateDebugInfo = (flags & D3DXSHADER_DEBUG) != 0;
    // HLSL is legalized by the optimizer (samplers handed to functions, for one), so it
    // runs even when the compilation is asked not to optimise.
    options.disableOptimizer = false;
    options.validate = true;
    spv::SpvBuildLogger logger;
    glslang::GlslangToSpv(*program.getIntermediate(language), stage.spirv, &logger, &options);
    const std::string messages = logger.getAllMessages();
    if (!messages.empty())
        log += messages;
    // GlslangToSpv returns nothing, so an empty result is the sign of failure.
    if (stage.spirv.empty()) {
        log += "error: no SPIR-V for '" + entry + "'\n";
        return false;
    }
    CrossCompiler cross;
    return cross.Run(stage.spirv, vertex, stage, log);
}

} // namespace pf::fx

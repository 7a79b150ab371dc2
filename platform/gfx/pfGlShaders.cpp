/*
 * Holds the GLSL of the built-in shaders and turns a shader given as GLSL into a separable OpenGL
 * program. Compile makes plain shader objects, while GlShader::Make checks the source, wraps a
 * vertex shader's main, links, and then records the uniform locations and input kind that a draw
 * needs. Both need a current context and the pointers that LoadFunctions fills, and both print the
 * driver's log when they fail.
 */
#include "platform/gfx/pfGlShaders.h"

#include "platform/gfx/pfGlFunctions.h"

#include <cstdio>

namespace pf::gl {

// Has no #version line, so one must go in front, followed by the defines tested here.
// Pretransformed positions come in pixels with 1/w in w: in a viewport at 0 and 640 wide, x 320
// becomes 0. Multiplying by w cancels the later perspective divide yet keeps interpolation
// perspective-correct, and a w of 0 counts as 1 to avoid dividing by zero. Clip space spans 2
// units, so 1/width is half a pixel, scaled by p.w for the same divide. Separate programs match
// outputs by location, so 8 and 0 must agree with the fragment text.
const char* const kVertexShader = R"(
layout(location = 0) in vec4 inPosition;
#if HAS_DIFFUSE
layout(location = 2) in vec4 inDiffuse;
#endif
#if HAS_TEXTURE
layout(location = 4) in vec4 inTexture0;
#endif
uniform mat4 worldViewProjection;
uniform vec4 viewport;
#if SEPARATE
out gl_PerVertex { vec4 gl_Position; };
layout(location = 8) out vec4 diffuse;
layout(location = 0) out vec2 texture0;
#else
out vec4 diffuse;
out vec2 texture0;
#endif
void main()
{
    vec4 p;
#if PRETRANSFORMED
    float w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;
    vec2 ndc = vec2((inPosition.x - viewport.x) / viewport.z * 2.0 - 1.0,
                    1.0 - (inPosition.y - viewport.y) / viewport.w * 2.0);
    p = vec4(ndc * w, inPosition.z * w, w);
#else
    p = worldViewProjection * inPosition;
#endif
    p.x += p.w / viewport.z;
    p.y -= p.w / viewport.w;
    gl_Position = p;
#if HAS_DIFFUSE
    diffuse = inDiffuse;
#else
    diffuse = vec4(1.0);   // Direct3D's diffuse without a colour is white
#endif
#if HAS_TEXTURE
    texture0 = inTexture0.xy;
#else
    texture0 = vec2(0.0);
#endif
}
)";

const char* const kFragmentShader = R"(
#if SEPARATE
layout(location = 8) in vec4 diffuse;
layout(location = 0) in vec2 texture0;
#else
in vec4 diffuse;
in vec2 texture0;
#endif
uniform sampler2D sampler0;
uniform int alphaFunc;
uniform float alphaRef;
out vec4 colour;
void main()
{
    vec4 c = diffuse;
#if TEXTURED
    vec4 t = texture(sampler0, texture0);
    c = vec4(c.rgb * t.rgb, t.a);
#endif
#if ALPHA_TEST
    float a = floor(c.a * 255.0 + 0.5);
    bool pass = true;
    switch (alphaFunc) {
    case 1: pass = false; break;
    case 2: pass = a < alphaRef; break;
    case 3: pass = a == alphaRef; break;
    case 4: pass = a <= alphaRef; break;
    case 5: pass = a > alphaRef; break;
    case 6: pass = a != alphaRef; break;
    case 7: pass = a >= alphaRef; break;
    default: break;
    }
    if (!pass)
        discard;
#endif
    colour = c;
}
)";

// Returns the shader object even when compiling failed, so the caller still has to delete it and
// will see the failure again at link time.
GLuint Compile(GLenum kind, const std::string& text)
{
    GLuint shader = CreateShader(kind);
    const char* source = text.c_str();
    ShaderSource(shader, 1, &source, nullptr);
    CompileShader(shader);
    GLint ok = 0;
    GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        GetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "pf::gfx: shader does not compile: %s\n", log);
    }
    return shader;
}

// Needs no vertex data: drawing three vertices gives (-1,-1), (3,-1) and (-1,3), a triangle that
// covers the whole -1 to 1 square, and clipping removes the rest.
const char* const kGammaVertex = R"(#version 450 core
void main()
{
    gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0);
}
)";
// Window rows count from the bottom and picture rows from the top, hence sizes.w - gl_FragCoord.y.
// With a picture 640 wide in a window of 1280, x 101.5 reads column 50. The clamp keeps rounding
// at the edges inside the picture. The ramp holds 256 columns and one row each for red, green and
// blue; multiplying by 65535 recovers the 16-bit entry, so 0x8040 gives 0x80, or 128/255.
const char* const kGammaPixel = R"(#version 450 core
uniform sampler2D picture;
uniform sampler2D ramp;
uniform vec4 sizes;   // the picture's width and height, the window's
out vec4 colour;
float Through(float value, int row)
{
    int index = int(round(clamp(value, 0.0, 1.0) * 255.0));
    uint entry = uint(round(texelFetch(ramp, ivec2(index, row), 0).r * 65535.0));
    return float(entry >> 8u) / 255.0;
}
void main()
{
    ivec2 at = ivec2(floor(gl_FragCoord.x * sizes.x / sizes.z), floor((sizes.w - gl_FragCoord.y) * sizes.y / sizes.w));
    at = clamp(at, ivec2(0), ivec2(sizes.xy) - 1);
    vec3 c = texelFetch(picture, at, 0).rgb;
    colour = vec4(Through(c.r, 0), Through(c.g, 1), Through(c.b, 2), 1.0);
}
)";

template <class I>
GlShader<I>* GlShader<I>::Make(GLenum kind, const D3DSHADERSOURCE& source)
{
    // Tested first because a std::string cannot be built from a null pointer. Exactly 256
    // constants are still accepted.
    if (!source.Glsl || source.Constants > kConstantRegisters)
        return nullptr;
    std::string text = source.Glsl;
    if (kind == GL_VERTEX_SHADER) {
        // The match is literal: a vertex shader that spells it "void main(void)" is refused. The
        // 11 below is the length of this text.
        const size_t main = text.find("void main()");
        if (main == std::string::npos)
            return nullptr;
        text.replace(main, 11, "void vk_main()");
        // The new main goes last, so that the renamed one is already defined when it is called.
        // Multiplying by w lets the shift survive the perspective divide, and until the uniform is
        // set it is zero and moves nothing.
        text += "\nuniform vec4 vk_halfPixel;\nvoid main()\n{\n    vk_main();\n"
                "    gl_Position.xy += vk_halfPixel.xy * gl_Position.w;\n}\n";
    }
    const char* code = text.c_str();
    // Compiles and links in one call and marks the program separable, as a program pipeline
    // requires. A compile error also shows up as a failed link, with its text in the program's
    // log.
    const GLuint program = CreateShaderProgramv(kind, 1, &code);
    GLint linked = 0;
    GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = {};
        GetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "pf::gfx: shader does not link: %s\n", log);
        DeleteProgram(program);
        return nullptr;
    }
    auto* shader = new GlShader();
    shader->program_ = program;
    shader->registers_ = source.Constants;
    // A location is -1 when the linked program has no such active uniform, as with vk_halfPixel in
    // a pixel shader, which gets no wrapper. OpenGL silently ignores writes to location -1.
    shader->constants_ = GetUniformLocation(program, "_Global");
    shader->halfPixel_ = GetUniformLocation(program, "vk_halfPixel");
    if (kind == GL_VERTEX_SHADER)
        shader->integerBlendIndices_ = IntegerInputAt(program, kAttributeBlendIndices);
    return shader;
}

template <class I>
GlShader<I>::~GlShader()
{
    DeleteProgram(program_);
}

// Searches the linked program's inputs by location, since shaders may name them freely. The answer
// matters because OpenGL feeds integer inputs through a different attribute format call than float
// ones. An input the shader declares but does not use is not active, so it yields false.
template <class I>
bool GlShader<I>::IntegerInputAt(GLuint program, GLint location)
{
    GLint inputs = 0;
    GetProgramInterfaceiv(program, GL_PROGRAM_INPUT, GL_ACTIVE_RESOURCES, &inputs);
    for (GLint i = 0; i < inputs; ++i) {
        // The results come back in the order of this array. Built-in inputs such as gl_VertexID
        // report location -1 and so do not match a real one.
        const GLenum properties[2] = {GL_LOCATION, GL_TYPE};
        GLint values[2] = {-1, 0};
        GetProgramResourceiv(program, GL_PROGRAM_INPUT, GLuint(i), 2, properties, 2, nullptr, values);
        if (values[0] != location)
            continue;
        switch (values[1]) {
        case GL_INT: case GL_INT_VEC2: case GL_INT_VEC3: case GL_INT_VEC4:
        case GL_UNSIGNED_INT: case GL_UNSIGNED_INT_VEC2: case GL_UNSIGNED_INT_VEC3: case GL_UNSIGNED_INT_VEC4:
            return true;
        default: return false;
        }
    }
    return false;
}

// The member bodies are visible only here, so a GlShader for another interface needs a line here
// and an extern one in the header.
template class GlShader<IDirect3DVertexShader9>;
template class GlShader<IDirect3DPixelShader9>;

} // namespace pf::gl

#pragma once
#include "platform/gfx/pfGfx.h"
#include "platform/gfx/pfGfxObject.h"

#include <GL/glcorearb.h>

#include <cstdint>
#include <string>

// The OpenGL backend's shaders: the programs of the stages a pass sets, and the GLSL
// texts of the stand-ins the device draws with of its own.
namespace pf::gl {

constexpr uint32_t kConstantRegisters = 256;

// The stand-in for Direct3D's fixed-function stage: transformed or pre-transformed
// positions, the diffuse colour, stage 0's texture, alpha test. Its last step moves
// every position by half a pixel, so that Direct3D's pixel centres fall where OpenGL
// samples. Its separate halves stand in for the stage a shader pass leaves to the
// device, handing the diffuse colour and the texture coordinates over at the locations
// of COLOR0 and TEXCOORD0. Each half is built for what the draw uses (the position's
// kind, the texture, the alpha test) rather than choosing at every vertex and pixel: a
// software renderer pays for every step it runs. The texts follow the defines that
// choose a variant.
extern const char* const kVertexShader;
extern const char* const kFragmentShader;

// The gamma table as a lookup in the pass that puts the back buffer on the window:
// window gamma ramps do not exist under Xvfb or Wayland. A full-screen triangle reads the
// picture texel for pixel as the blit would and sends each channel through its row of
// the table, whose high byte is the output as on Direct3D.
extern const char* const kGammaVertex;
extern const char* const kGammaPixel;

// A compiled shader object; what does not compile is printed to stderr.
GLuint Compile(GLenum kind, const std::string& text);

// A shader stage as a separate program. A vertex shader's position moves by half a pixel
// after the shader's own main, as the stand-in stage's does, so that Direct3D's pixel
// centres fall where OpenGL samples.
template <class I>
class GlShader : public Counted<I> {
public:
    // Null for a shader without GLSL, with more constants than the registers, or one
    // that does not link.
    static GlShader* Make(GLenum kind, const D3DSHADERSOURCE& source);
    ~GlShader() override;
    GLuint Program() const { return program_; }
    uint32_t Registers() const { return registers_; }
    GLint Constants() const { return constants_; }
    GLint HalfPixel() const { return halfPixel_; }
    // The shader reads its blend indices as integers (an int or uint input), not as the
    // floats Direct3D 9 gives.
    bool IntegerBlendIndices() const { return integerBlendIndices_; }

private:
    GlShader() = default;
    static bool IntegerInputAt(GLuint program, GLint location);

    GLuint program_ = 0;
    uint32_t registers_ = 0;
    GLint constants_ = -1, halfPixel_ = -1;
    bool integerBlendIndices_ = false;
};

using GlVertexShader = GlShader<IDirect3DVertexShader9>;
using GlPixelShader = GlShader<IDirect3DPixelShader9>;
extern template class GlShader<IDirect3DVertexShader9>;
extern template class GlShader<IDirect3DPixelShader9>;

} // namespace pf::gl

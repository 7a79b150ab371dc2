#pragma once
// The shader program the direct-OpenGL peers of the graphics benchmarks draw with.
#include "platform/gfx/pfGlFunctions.h"

#include <utility>

namespace benchgl {

inline GLuint LinkProgram(const char* vertex, const char* fragment)
{
    GLuint program = pf::gl::CreateProgram();
    for (auto [kind, source] :
         {std::pair{GLenum(GL_VERTEX_SHADER), vertex}, std::pair{GLenum(GL_FRAGMENT_SHADER), fragment}}) {
        GLuint shader = pf::gl::CreateShader(kind);
        pf::gl::ShaderSource(shader, 1, &source, nullptr);
        pf::gl::CompileShader(shader);
        pf::gl::AttachShader(program, shader);
        pf::gl::DeleteShader(shader);
    }
    pf::gl::LinkProgram(program);
    return program;
}

} // namespace benchgl

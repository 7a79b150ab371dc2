/*
 * Keeps one list of OpenGL functions and makes from it a global function pointer for each, so that
 * backend code calls OpenGL by short names inside pf::gl. The list is a macro that takes another
 * macro and applies it to each row: here it yields the extern declarations, and in
 * pfGlFunctions.cpp the definitions and the lookups. The three therefore cannot drift apart.
 * LoadFunctions has to succeed with a context current before the first call, because the pointers
 * start out null. They are plain globals shared by the whole backend, not kept per context.
 */
#pragma once
#include <GL/glcorearb.h>

// The OpenGL 4.5 entry points the backend calls, looked up once through SDL after the
// first context is current.
namespace pf::gl {

// Each row pairs a pointer type from glcorearb.h with the function's name less its gl prefix. The
// loader puts the prefix back by making a string of the name, so the row for Enable looks up
// "glEnable", and a misspelt name still compiles but asks the driver for the wrong function. To
// add an entry point, add one row; declaration, definition and lookup follow. Every row but the
// last must end in a backslash, or the macro stops there and the rows below become stray code. A
// row listed twice would define its pointer twice and not compile.
#define PF_GL_FUNCTIONS(X)                                                                                            \
    X(PFNGLGETSTRINGPROC, GetString)                                                                                 \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                             \
    X(PFNGLGETERRORPROC, GetError)                                                                                   \
    X(PFNGLENABLEPROC, Enable)                                                                                       \
    X(PFNGLDISABLEPROC, Disable)                                                                                     \
    X(PFNGLCLIPCONTROLPROC, ClipControl)                                                                             \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                                   \
    X(PFNGLSCISSORPROC, Scissor)                                                                                     \
    X(PFNGLDEPTHRANGEFPROC, DepthRangef)                                                                             \
    X(PFNGLCLEARNAMEDFRAMEBUFFERFVPROC, ClearNamedFramebufferfv)                                                     \
    X(PFNGLCLEARNAMEDFRAMEBUFFERFIPROC, ClearNamedFramebufferfi)                                                     \
    X(PFNGLCLEARNAMEDFRAMEBUFFERIVPROC, ClearNamedFramebufferiv)                                                     \
    X(PFNGLCREATEFRAMEBUFFERSPROC, CreateFramebuffers)                                                               \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                               \
    X(PFNGLNAMEDFRAMEBUFFERTEXTUREPROC, NamedFramebufferTexture)                                                     \
    X(PFNGLNAMEDFRAMEBUFFERTEXTURELAYERPROC, NamedFramebufferTextureLayer)                                           \
    X(PFNGLNAMEDFRAMEBUFFERDRAWBUFFERSPROC, NamedFramebufferDrawBuffers)                                             \
    X(PFNGLNAMEDFRAMEBUFFERREADBUFFERPROC, NamedFramebufferReadBuffer)                                               \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                                     \
    X(PFNGLBLITNAMEDFRAMEBUFFERPROC, BlitNamedFramebuffer)                                                           \
    X(PFNGLCREATETEXTURESPROC, CreateTextures)                                                                       \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                                       \
    X(PFNGLTEXTURESTORAGE2DPROC, TextureStorage2D)                                                                   \
    X(PFNGLTEXTURESUBIMAGE2DPROC, TextureSubImage2D)                                                                 \
    X(PFNGLTEXTURESUBIMAGE3DPROC, TextureSubImage3D)                                                                 \
    X(PFNGLTEXTURESTORAGE3DPROC, TextureStorage3D)                                                                   \
    X(PFNGLCOMPRESSEDTEXTURESUBIMAGE3DPROC, CompressedTextureSubImage3D)                                             \
    X(PFNGLCOMPRESSEDTEXTURESUBIMAGE2DPROC, CompressedTextureSubImage2D)                                             \
    X(PFNGLGETTEXTURESUBIMAGEPROC, GetTextureSubImage)                                                               \
    X(PFNGLTEXTUREPARAMETERIPROC, TextureParameteri)                                                                 \
    X(PFNGLTEXTUREPARAMETERIVPROC, TextureParameteriv)                                                               \
    X(PFNGLBINDTEXTUREUNITPROC, BindTextureUnit)                                                                     \
    X(PFNGLCREATESAMPLERSPROC, CreateSamplers)                                                                       \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                                                       \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                                                                 \
    X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)                                                                 \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                                                             \
    X(PFNGLCREATEBUFFERSPROC, CreateBuffers)                                                                         \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                         \
    X(PFNGLNAMEDBUFFERDATAPROC, NamedBufferData)                                                                     \
    X(PFNGLNAMEDBUFFERSUBDATAPROC, NamedBufferSubData)                                                               \
    X(PFNGLMAPNAMEDBUFFERRANGEPROC, MapNamedBufferRange)                                                             \
    X(PFNGLUNMAPNAMEDBUFFERPROC, UnmapNamedBuffer)                                                                   \
    X(PFNGLCREATEVERTEXARRAYSPROC, CreateVertexArrays)                                                               \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                               \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                                     \
    X(PFNGLVERTEXARRAYVERTEXBUFFERPROC, VertexArrayVertexBuffer)                                                     \
    X(PFNGLVERTEXARRAYATTRIBFORMATPROC, VertexArrayAttribFormat)                                                     \
    X(PFNGLVERTEXARRAYATTRIBIFORMATPROC, VertexArrayAttribIFormat)                                                   \
    X(PFNGLVERTEXARRAYATTRIBBINDINGPROC, VertexArrayAttribBinding)                                                   \
    X(PFNGLENABLEVERTEXARRAYATTRIBPROC, EnableVertexArrayAttrib)                                                     \
    X(PFNGLDISABLEVERTEXARRAYATTRIBPROC, DisableVertexArrayAttrib)                                                   \
    X(PFNGLVERTEXARRAYELEMENTBUFFERPROC, VertexArrayElementBuffer)                                                   \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                                                                       \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                           \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                           \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                         \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                             \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                                   \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                           \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                         \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                           \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                             \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                           \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                                 \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                         \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                               \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                               \
    X(PFNGLGETPROGRAMINTERFACEIVPROC, GetProgramInterfaceiv)                                                         \
    X(PFNGLGETPROGRAMRESOURCEIVPROC, GetProgramResourceiv)                                                           \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                                   \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                                 \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                                 \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                                 \
    X(PFNGLCREATESHADERPROGRAMVPROC, CreateShaderProgramv)                                                           \
    X(PFNGLCREATEPROGRAMPIPELINESPROC, CreateProgramPipelines)                                                       \
    X(PFNGLDELETEPROGRAMPIPELINESPROC, DeleteProgramPipelines)                                                       \
    X(PFNGLUSEPROGRAMSTAGESPROC, UseProgramStages)                                                                   \
    X(PFNGLBINDPROGRAMPIPELINEPROC, BindProgramPipeline)                                                             \
    X(PFNGLPROGRAMUNIFORM4FVPROC, ProgramUniform4fv)                                                                 \
    X(PFNGLPROGRAMUNIFORM4FPROC, ProgramUniform4f)                                                                   \
    X(PFNGLPROGRAMUNIFORMMATRIX4FVPROC, ProgramUniformMatrix4fv)                                                     \
    X(PFNGLPROGRAMUNIFORM1IPROC, ProgramUniform1i)                                                                   \
    X(PFNGLPROGRAMUNIFORM1FPROC, ProgramUniform1f)                                                                   \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                               \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)                                                       \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                                 \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                                                 \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                                                                 \
    X(PFNGLCOLORMASKPROC, ColorMask)                                                                                 \
    X(PFNGLCULLFACEPROC, CullFace)                                                                                   \
    X(PFNGLFRONTFACEPROC, FrontFace)                                                                                 \
    X(PFNGLPOLYGONMODEPROC, PolygonMode)                                                                             \
    X(PFNGLCREATEQUERIESPROC, CreateQueries)                                                                         \
    X(PFNGLDELETEQUERIESPROC, DeleteQueries)                                                                         \
    X(PFNGLBEGINQUERYPROC, BeginQuery)                                                                               \
    X(PFNGLENDQUERYPROC, EndQuery)                                                                                   \
    X(PFNGLGETQUERYOBJECTUIVPROC, GetQueryObjectuiv)                                                                 \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                             \
    X(PFNGLFLUSHPROC, Flush)                                                                                         \
    X(PFNGLFINISHPROC, Finish)

// Extern makes this a declaration only, so any number of source files can include the header and
// share one set of pointers; the storage is in pfGlFunctions.cpp. For the Flush row it expands to
// "extern PFNGLFLUSHPROC Flush;", and a call such as Flush() then goes through the pointer.
#define PF_GL_DECLARE(type, name) extern type name;
// Expanded inside pf::gl on purpose: names as common as Enable, Flush or Finish would clash easily
// at global scope, so code outside the namespace has to qualify them. The helper macro is dropped
// right after use, but PF_GL_FUNCTIONS has to stay defined, because pfGlFunctions.cpp expands it
// again for the definitions and once more for the lookups.
PF_GL_FUNCTIONS(PF_GL_DECLARE)
#undef PF_GL_DECLARE

// Looks every entry point up in the current context; false when one is missing.
bool LoadFunctions();

} // namespace pf::gl

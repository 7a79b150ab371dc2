/*
 * Compiles short effect sources and checks what comes out: the descriptions and values of good
 * ones, the result code and log of bad ones. The fixture offers two ways in. Compile hands back an
 * effect, which the test must release, together with its log, and suits the tables of snippets;
 * Load serves the tests that go on to query effect_ at length. Expected errors pin the whole log,
 * so a change in wording, in position or in which problem is found first shows up here.
 */
#include "tests/platform/fx/EffectFixture.h"

#include <cstring>
#include <map>

// The ".fx" front end: snippets and the descriptions they give, bad snippets and the
// errors they give, with file, line and column.
namespace {

using namespace pf;
using test::EffectRecording;

TEST_F(EffectRecording, SnippetsGiveTheirParameterDescriptions)
{
    struct Case {
        const char* snippet;
        // Names the parameter to inspect, since a snippet may declare others first: the sampler2D
        // row declares texture t and then checks s.
        const char* name;
        // Matrices are column-major unless the snippet says row_major; the row and column counts
        // keep their written order either way.
        D3DXPARAMETER_CLASS cls;
        D3DXPARAMETER_TYPE type;
        // A vector counts as one row, so float4 lights[3] gives 1, 4 and 3. Elements is 0 for
        // anything that is not an array, and textures, samplers and strings have 0 rows and
        // columns.
        uint32_t rows, columns, elements;
        const char* semantic;   // null: none
        // Only shared sets a flag here; uniform on the lights row leaves it at 0. Annotations
        // counts the entries between the angle brackets, 2 for name and size on the texture.
        uint32_t flags, annotations;
    } cases[] = {
        {"float4x4 m : WORLD;", "m", D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4, 0, "WORLD", 0, 0},
        {"row_major float3x4 m;", "m", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 3, 4, 0, nullptr, 0, 0},
        {"uniform float4 lights[3] : LIGHTS;", "lights", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 3, "LIGHTS", 0, 0},
        {"bool on = true;", "on", D3DXPC_SCALAR, D3DXPT_BOOL, 1, 1, 0, nullptr, 0, 0},
        {"int count = -3;", "count", D3DXPC_SCALAR, D3DXPT_INT, 1, 1, 0, nullptr, 0, 0},
        {"shared float time : TIME;", "time", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 0, "TIME", D3DXPARAMETER_SHARED, 0},
        {"half2 h = {1, 2};", "h", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 2, 0, nullptr, 0, 0},
        {"matrix world;", "world", D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4, 0, nullptr, 0, 0},
        {"texture t < string name = \"felt.dds\"; int size = 2; >;", "t", D3DXPC_OBJECT, D3DXPT_TEXTURE, 0, 0, 0,
         nullptr, 0, 2},
        {"textureCUBE sky;", "sky", D3DXPC_OBJECT, D3DXPT_TEXTURECUBE, 0, 0, 0, nullptr, 0, 0},
        {"string label = \"hi\";", "label", D3DXPC_OBJECT, D3DXPT_STRING, 0, 0, 0, nullptr, 0, 0},
        {"texture t; sampler2D s < bool ui = true; > = sampler_state { Texture = <t>; AddressU = Clamp; };", "s",
         D3DXPC_OBJECT, D3DXPT_SAMPLER2D, 0, 0, 0, nullptr, 0, 1},
        {"static float hidden = 1; float seen;", "seen", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 0, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snippet);
        ID3DXEffect* effect = nullptr;
        std::string log;
        ASSERT_EQ(Compile(c.snippet, &effect, &log), D3D_OK) << log;
        D3DXPARAMETER_DESC d{};
        ASSERT_EQ(effect->GetParameterDesc(effect->GetParameterByName(nullptr, c.name), &d), D3D_OK);
        EXPECT_STREQ(d.Name, c.name);
        EXPECT_EQ(d.Class, c.cls);
        EXPECT_EQ(d.Type, c.type);
        EXPECT_EQ(d.Rows, c.rows);
        EXPECT_EQ(d.Columns, c.columns);
        EXPECT_EQ(d.Elements, c.elements);
        // EXPECT_STREQ takes two null pointers as equal but null and an empty string as different,
        // so a parameter without a semantic must report null.
        EXPECT_STREQ(d.Semantic, c.semantic);
        EXPECT_EQ(d.Flags, c.flags);
        EXPECT_EQ(d.Annotations, c.annotations);
        effect->Release();
    }
}

TEST_F(EffectRecording, StaticGlobalsAreNoParameters)
{
    // Three globals, one parameter: the static ones, const or not, stay private to the shader
    // code, so they neither count nor can be found by name.
    Load("static float hidden = 1; float seen; static const float3 k = {1, 2, 3};");
    D3DXEFFECT_DESC d{};
    ASSERT_EQ(effect_->GetDesc(&d), D3D_OK);
    EXPECT_EQ(d.Parameters, 1u);
    EXPECT_EQ(effect_->GetParameterByName(nullptr, "hidden"), nullptr);
}

TEST_F(EffectRecording, InitialValuesAndAnnotationsRead)
{
    // One source holds values of several types and annotations at all three levels: parameter,
    // technique and pass. Initial values come both as float4(...) constructors and as brace lists.
    Load(R"(
float4 tint < string UIName = "Tint"; float4 range = float4(0, 0, 1, 1); > = float4(1, 0.5, 0.25, -1);
int steps < int complexity = 2; bool Ignore = false; > = 7;
bool flag = true;
float3x2 m = {1, 2, 3, 4, 5, 6};
float weights[3] = {0.5, 0.25, 0.125};
string note = "a note";
technique T < string Type = "Shadow"; int Complexity = 1; >
{
    pass P0 < string Script = "Draw=Geometry;"; > { ZEnable = false; }
}
)");
    D3DXVECTOR4 v{};
    ASSERT_EQ(effect_->GetVector("tint", &v), D3D_OK);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 0.5f);
    EXPECT_EQ(v.z, 0.25f);
    EXPECT_EQ(v.w, -1.0f);
    const char* text = nullptr;
    // D3DX takes a name in place of a handle, so "tint" can stand for the parameter. The
    // annotation's handle is then read with the same getters as a parameter's.
    ASSERT_EQ(effect_->GetString(effect_->GetAnnotationByName("tint", "UIName"), &text), D3D_OK);
    EXPECT_STREQ(text, "Tint");
    ASSERT_EQ(effect_->GetVector(effect_->GetAnnotationByName("tint", "range"), &v), D3D_OK);
    // v still held tint's 0.25 in z, so the 1 has to come from the annotation's third value.
    EXPECT_EQ(v.z, 1.0f);

    int32_t i = 0;
    ASSERT_EQ(effect_->GetInt("steps", &i), D3D_OK);
    EXPECT_EQ(i, 7);
    // By index, annotations come in the order written: 0 is complexity, ahead of Ignore.
    ASSERT_EQ(effect_->GetInt(effect_->GetAnnotation("steps", 0), &i), D3D_OK);
    EXPECT_EQ(i, 2);
    // Starts at 1 so that the 0 expected below has to be written by GetBool.
    int32_t b = 1;
    ASSERT_EQ(effect_->GetBool(effect_->GetAnnotationByName("steps", "Ignore"), &b), D3D_OK);
    EXPECT_EQ(b, 0);
    ASSERT_EQ(effect_->GetBool("flag", &b), D3D_OK);
    EXPECT_EQ(b, 1);

    D3DXMATRIX m{};
    ASSERT_EQ(effect_->GetMatrix("m", &m), D3D_OK);
    // The six values fill three rows of two: {1, 2}, {3, 4}, {5, 6}. A column-wise fill would put
    // 4 here instead of 2.
    EXPECT_EQ(m.m[0][1], 2.0f);   // row by row
    EXPECT_EQ(m.m[2][0], 5.0f);
    EXPECT_EQ(m.m[3][3], 0.0f);
    float w[3] = {};
    ASSERT_EQ(effect_->GetFloatArray("weights", w, 3), D3D_OK);
    EXPECT_EQ(w[2], 0.125f);
    ASSERT_EQ(effect_->GetString("note", &text), D3D_OK);
    EXPECT_STREQ(text, "a note");

    D3DXHANDLE t = effect_->GetTechnique(0);
    D3DXTECHNIQUE_DESC td{};
    ASSERT_EQ(effect_->GetTechniqueDesc(t, &td), D3D_OK);
    EXPECT_STREQ(td.Name, "T");
    EXPECT_EQ(td.Passes, 1u);
    EXPECT_EQ(td.Annotations, 2u);
    ASSERT_EQ(effect_->GetString(effect_->GetAnnotationByName(t, "Type"), &text), D3D_OK);
    EXPECT_STREQ(text, "Shadow");
    D3DXPASS_DESC pd{};
    ASSERT_EQ(effect_->GetPassDesc(effect_->GetPassByName(t, "P0"), &pd), D3D_OK);
    EXPECT_STREQ(pd.Name, "P0");
    EXPECT_EQ(pd.Annotations, 1u);
    EXPECT_EQ(D3DXGetShaderVersion(pd.pVertexShaderFunction), 0u);   // the pass sets no shader
    ASSERT_EQ(effect_->GetString(effect_->GetAnnotation(effect_->GetPass(t, 0), 0), &text), D3D_OK);
    EXPECT_STREQ(text, "Draw=Geometry;");
}

TEST_F(EffectRecording, PassesGiveTheirShaderVersions)
{
    // The shader source comes first because a compile statement can only name a function declared
    // before its technique. The same Vs and Ps are then compiled for several targets.
    Load(std::string(test::kShaders) + R"(
technique Old { pass P { VertexShader = compile vs_1_1 Vs(); PixelShader = compile ps_1_4 Ps(); } }
technique New { pass P { VertexShader = compile vs_3_0 Vs(); PixelShader = compile ps_2_0 Ps(); }
                pass Q { VertexShader = NULL; PixelShader = compile ps_3_0 Ps(); } }
)");
    struct Case {
        const char* technique;
        // Expected version tokens: 0xFFFE for a vertex or 0xFFFF for a pixel shader in the high
        // word, then a byte each for major and minor version, so vs_1_1 is 0xFFFE0101 and ps_1_4
        // is 0xFFFF0104. A stage set to NULL gives 0.
        uint32_t pass, vs, ps;
    } cases[] = {
        {"Old", 0, 0xFFFE0101, 0xFFFF0104},
        {"New", 0, 0xFFFE0300, 0xFFFF0200},
        {"New", 1, 0, 0xFFFF0300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.technique);
        D3DXPASS_DESC d{};
        ASSERT_EQ(effect_->GetPassDesc(effect_->GetPass(effect_->GetTechniqueByName(c.technique), c.pass), &d), D3D_OK);
        EXPECT_EQ(D3DXGetShaderVersion(d.pVertexShaderFunction), c.vs);
        EXPECT_EQ(D3DXGetShaderVersion(d.pPixelShaderFunction), c.ps);
    }
}

// A pixel shader that the compiler is asked for once the declarations before it read.
#define PS_TECHNIQUE "float4 Ps() : COLOR { return 1; }\ntechnique T { pass P { PixelShader = compile ps_2_0 Ps(); } }"

// The check for unnamed parameters applies to the function a pass compiles, not to a helper it
// calls such as Half. Nor may it mistake void, an array or a default value for a missing name.
TEST_F(EffectRecording, ParametersWithoutANameAreSoundOutsideTheEntries)
{
    const std::string technique = "\ntechnique T { pass P { PixelShader = compile ps_2_0 Ps(); } }";
    const std::string snippets[] = {
        "float4 Half(float4 c, float) { return c * 0.5; }\n"
        "float4 Ps(float4 c : COLOR0) : COLOR { return Half(c, 1); }" + technique,
        "float4 Ps(void) : COLOR { return 1; }" + technique,
        "float4 Ps(float4 c[2] : COLOR0, uniform float k = 1) : COLOR { return c[0] * k; }" + technique,
    };
    for (const std::string& snippet : snippets) {
        SCOPED_TRACE(snippet);
        ID3DXEffect* effect = nullptr;
        std::string log;
        // EXPECT rather than ASSERT lets the remaining snippets run after a failure, which is why
        // the release below has to allow for a null effect.
        EXPECT_EQ(Compile(snippet, &effect, &log), D3D_OK) << log;
        if (effect)
            effect->Release();
    }
}

TEST_F(EffectRecording, BadSnippetsFailWithFileLineAndColumn)
{
    struct Case {
        const char* snippet;
        // Line and column count from 1 and mark the offending token: in "float a; float a;" the
        // second name starts at column 16. When the source ends too soon the position is one past
        // its last character, so the 40 characters of the unclosed pass give column 41.
        const char* error;
    } cases[] = {
        {"float4 a = {1, 2};", "memory(1,12): error: 'a' needs 4 values, not 2"},
        {"float a;\n  bogus3 b;", "memory(2,3): error: unknown parameter type 'bogus3'"},
        {"float a; float a;", "memory(1,16): error: 'a' is declared twice"},
        {"float x[0];", "memory(1,9): error: array size out of range"},
        {"float4 c : register(c0);", "memory(1,12): error: register bindings are not supported"},
        {"sampler s = sampler_state { Texture = <nothing>; };",
         "memory(1,39): error: 'nothing' is not a texture"},
        {"sampler s = sampler_state { BorderColor = 0; };",
         "memory(1,29): error: unsupported sampler state 'BorderColor'"},
        {"technique T { pass P { PixelShader = compile ps_2_0 Missing(); } }",
         "memory(1,53): error: no function 'Missing' before the technique"},
        {"float4 Vs() : POSITION { return 0; }\ntechnique T { pass P { VertexShader = compile vs_1_1 Vs(1); } }",
         "memory(2,57): error: arguments to compile targets are not supported"},
        {"technique T { pass P { VertexShader = asm { mov oPos, v0 }; } }",
         "memory(1,39): error: assembly shaders are not supported"},
        {"technique T { pass P { PixelShader = compile vs_2_0 Ps(); } }",
         "memory(1,46): error: unknown pixel shader target 'vs_2_0'"},
        {"technique T { pass P { FogStart = 1; } }", "memory(1,24): error: unsupported state 'FogStart'"},
        {"technique T { pass P { ZFunc = Sometimes; } }", "memory(1,32): error: unknown value, found 'Sometimes'"},
        {"technique T { pass P { ZEnable = <on>; } }",
         "memory(1,34): error: states set from expressions are not supported"},
        {"technique T { pass P { ZEnable = true; }", "memory(1,41): error: 'pass' expected at the end of the file"},
        {"float4 t < int n = ; >;", "memory(1,20): error: constant value expected, found ';'"},
        {"technique T { P { } }", "memory(1,15): error: 'pass' expected, found 'P'"},
        // Names the shader compiler would meet twice, one of them a parameter: it does not
        // survive that, so they never reach it.
        {"struct x { float4 a; };\nfloat4 x;\n" PS_TECHNIQUE, "memory(2,8): error: 'x' is declared twice"},
        {"static float3 x;\nfloat4 x;\n" PS_TECHNIQUE, "memory(2,8): error: 'x' is declared twice"},
        {"float4 x;\nstatic float3 y = 1, x;\n" PS_TECHNIQUE, "memory(2,22): error: 'x' is declared twice"},
        {"typedef float4 x;\nsampler x;\n" PS_TECHNIQUE, "memory(2,9): error: 'x' is declared twice"},
        {"float4 x;\nfloat4 x(float4 a) { return a; }\n" PS_TECHNIQUE, "memory(2,8): error: 'x' is declared twice"},
        {"float4 x;\nstruct S { float4 a; } x;\n" PS_TECHNIQUE, "memory(2,24): error: ';' expected, found 'x'"},
        {"struct S { float4 a; }\nfloat4 x;\n" PS_TECHNIQUE, "memory(2,1): error: ';' expected, found 'float4'"},
        // A stage's entry with a parameter that has a type and no name takes the shader
        // compiler down: the technique that names it fails first.
        {"float4 Vs(float4 : POSITION) : POSITION { return 0; }\n"
         "technique T { pass P { VertexShader = compile vs_2_0 Vs(); } }",
         "memory(1,11): error: a parameter of 'Vs' has no name"},
        {"float4 Ps(float4 c : COLOR0, in uniform float4 : TEXCOORD0) : COLOR { return c; }\n"
         "technique T { pass P { PixelShader = compile ps_2_0 Ps(); } }",
         "memory(1,41): error: a parameter of 'Ps' has no name"},
        {"float4 Ps(float4 c : COLOR0) : COLOR { return c; }\nfloat4 Ps(float2) : COLOR { return 0; }\n"
         "technique T { pass P { PixelShader = compile ps_2_0 Ps(); } }",
         "memory(2,11): error: a parameter of 'Ps' has no name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snippet);
        ID3DXEffect* effect = nullptr;
        std::string log;
        EXPECT_EQ(Compile(c.snippet, &effect, &log), E_FAIL);
        EXPECT_EQ(effect, nullptr);
        // The whole log is compared, newline included, so a second message after the first error
        // would fail the test.
        EXPECT_EQ(log, std::string(c.error) + "\n");
    }
}

} // namespace

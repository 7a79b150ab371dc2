/*
 * Compiles small effects from text and checks them on a recording device, whose script keeps the
 * calls and constant registers for the tests to read. Most tests load an effect, set parameters by
 * name or handle, then go through Begin, BeginPass, EndPass and End, and compare the script's
 * record with what the effect text asks for. The fixture releases effect_, then expects the
 * device's last reference to go and no object to remain alive. A test therefore has to release
 * whatever else it creates.
 */
#include "tests/platform/fx/EffectFixture.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/TempFolder.h"

#include <cstring>
#include <map>

// Effects on the recording device: values, pools, includes, validation by the device's
// scripted limits, the constant registers the shaders read, and the states a technique
// sets and gives back.
namespace {

using namespace pf;
using test::EffectRecording;

// Serves #include lines from a table of files.
class TableInclude : public ID3DXInclude {
public:
    // The keys have to match the text between the quotes of an #include exactly, since Open does a
    // plain lookup.
    explicit TableInclude(std::map<std::string, std::string> files) : files_(std::move(files)) {}
    // Hands out a pointer into the stored string, not a copy. It stays valid as long as this
    // object lives, because the table is not changed after construction. An unknown name fails and
    // leaves the outputs untouched.
    HResult Open(D3DXINCLUDE_TYPE, const char* name, const void*, const void** data, uint32_t* bytes) override
    {
        auto found = files_.find(name);
        if (found == files_.end())
            return E_FAIL;
        *data = found->second.data();
        *bytes = uint32_t(found->second.size());
        // Counted only on success, so a failed Open needs no matching Close.
        ++open_;
        return S_OK;
    }
    // Open allocated nothing, so there is nothing to free and the pointer can be ignored.
    HResult Close(const void*) override
    {
        --open_;
        return S_OK;
    }
    // Successful opens minus closes. Zero after a compile means that they balance; a negative
    // value means one Close too many.
    int open_ = 0;

private:
    std::map<std::string, std::string> files_;
};

const std::string kTechnique = std::string(test::kShaders) + R"(
technique Main
{
    pass P0 { VertexShader = compile vs_1_1 Vs(); PixelShader = compile ps_2_0 Ps(); }
}
)";

TEST_F(EffectRecording, IncludesAndMacrosReachTheFrontEnd)
{
    TableInclude include({{"common.fxh", "#ifdef Zorvane\nfloat fromInclude = 2;\n#endif\n"
                                         "float4 Shade() : COLOR { return fromInclude; }\n"},
                          {"wrong.fxh", "\nfloat4 Wrong() : COLOR { return nothingHere; }\n"},
                          {"broken.fxh", "\nfloat4 a = 3;\n"}});
    ID3DXEffect* effect = nullptr;
    std::string log;
    ASSERT_EQ(Compile("#include \"common.fxh\"\nfloat after;\n"
                      "technique T { pass P { PixelShader = compile ps_2_0 Shade(); } }",
                      &effect, &log, &include),
              D3D_OK)
        << log;
    EXPECT_EQ(include.open_, 0);
    float value = 0;
    EXPECT_EQ(effect->GetFloat("fromInclude", &value), D3D_OK);
    EXPECT_EQ(value, 2.0f);
    // Declared after the #include line, so finding it shows that parsing goes on in the outer text
    // once the include ends.
    EXPECT_NE(effect->GetParameterByName(nullptr, "after"), nullptr);
    effect->Release();

    EXPECT_EQ(Compile("#include \"broken.fxh\"\n", &effect, &log, &include), E_FAIL);
    // Column 12 is the '3' in "float4 a = 3;", the value at fault and not the start of the
    // declaration.
    EXPECT_EQ(log, "broken.fxh(2,12): error: 'a' needs 4 values, not 1\n");
    // The shader compiler's errors name the included file and its line.
    EXPECT_EQ(Compile("#include \"wrong.fxh\"\ntechnique T { pass P { PixelShader = compile ps_2_0 Wrong(); } }",
                      &effect, &log, &include),
              E_FAIL);
    EXPECT_NE(log.find("wrong.fxh:2"), std::string::npos) << log;
    // Open returns E_FAIL for a name outside the table, and the compile has to pass that on with
    // the name in its log.
    EXPECT_EQ(Compile("#include \"missing.fxh\"\n", &effect, &log, &include), E_FAIL);
    EXPECT_NE(log.find("missing.fxh"), std::string::npos) << log;
    EXPECT_EQ(Compile("#include \"common.fxh\"\n", &effect, &log), E_FAIL) << "no handler: no includes";
}

TEST_F(EffectRecording, SharedParametersHaveOneValueInAPool)
{
    ID3DXEffectPool* pool = nullptr;
    ASSERT_EQ(D3DXCreateEffectPool(&pool), D3D_OK);
    const std::string text = "shared float time = 1; float own = 1;";
    ID3DXEffect* first = nullptr;
    ID3DXEffect* second = nullptr;
    ID3DXEffect* alone = nullptr;
    // Two effects join the pool and the third, from the same text, stays outside it as the
    // control.
    ASSERT_EQ(Compile(text, &first, nullptr, nullptr, pool), D3D_OK);
    ASSERT_EQ(Compile(text, &second, nullptr, nullptr, pool), D3D_OK);
    ASSERT_EQ(Compile(text, &alone), D3D_OK);
    first->SetFloat("time", 5);
    first->SetFloat("own", 5);
    float value = 0;
    // Only `time` is declared shared, so `second` sees the 5 set through `first` while its `own`
    // keeps the initial 1. The effect outside the pool keeps 1 for both.
    second->GetFloat("time", &value);
    EXPECT_EQ(value, 5.0f);
    second->GetFloat("own", &value);
    EXPECT_EQ(value, 1.0f);
    alone->GetFloat("time", &value);
    EXPECT_EQ(value, 1.0f);

    ID3DXEffect* clash = nullptr;
    std::string log;
    // The pool already holds `time` as a float, so a float4 of the same name cannot share its
    // value and the whole compile fails.
    EXPECT_EQ(Compile("shared float4 time;", &clash, &log, nullptr, pool), E_FAIL);
    EXPECT_EQ(log, "error: shared parameter 'time' differs from the one in the pool\n");
    first->Release();
    second->Release();
    alone->Release();
    // Zero means that the three effects and the failed compile left no reference to the pool
    // behind.
    EXPECT_EQ(pool->Release(), 0u);
}

TEST_F(EffectRecording, TypedValuesConvertAndStayInTheirParameter)
{
    Load(R"(
int count; bool flag; float scale;
float4 colours[2];
float4x4 world;
float3x2 small;
string label = "x";
texture t;
)");
    // Each row sets a float and lists what the three getters return. An int parameter rounds when
    // it is set, so 2.6 reads back as 3 even as a float, and -2.6 as -3. A float parameter keeps
    // 2.5 and rounds only in GetInt, to 3. A bool turns any non-zero value into 1, so 0.5 is true
    // and not cut down to 0.
    struct Case {
        const char* name;
        float set;
        int32_t asInt, asBool;
        float asFloat;
    } cases[] = {
        {"count", 2.6f, 3, 1, 3.0f},
        {"count", -2.6f, -3, 1, -3.0f},
        {"flag", 0.5f, 1, 1, 1.0f},
        {"flag", 0.0f, 0, 0, 0.0f},
        {"scale", 2.5f, 3, 1, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(effect_->SetFloat(c.name, c.set), D3D_OK);
        // None of the rows expects 99, so a getter that returned D3D_OK without writing would be
        // caught.
        int32_t i = 99, b = 99;
        float f = 99;
        EXPECT_EQ(effect_->GetInt(c.name, &i), D3D_OK);
        EXPECT_EQ(effect_->GetBool(c.name, &b), D3D_OK);
        EXPECT_EQ(effect_->GetFloat(c.name, &f), D3D_OK);
        EXPECT_EQ(i, c.asInt);
        EXPECT_EQ(b, c.asBool);
        EXPECT_EQ(f, c.asFloat);
    }

    // Elements of an array are parameters of their own, sharing the array's value.
    D3DXHANDLE second = effect_->GetParameterElement("colours", 1);
    ASSERT_NE(second, nullptr);
    // The array has two elements, so index 2 is the first one past the end and gives a null
    // handle.
    EXPECT_EQ(effect_->GetParameterElement("colours", 2), nullptr);
    const D3DXVECTOR4 red{1, 0, 0, 1};
    // Written through the element's handle and read back through the whole array: element 1 turns
    // red and element 0 keeps its zeros.
    ASSERT_EQ(effect_->SetVector(second, &red), D3D_OK);
    D3DXVECTOR4 both[2] = {};
    ASSERT_EQ(effect_->GetVectorArray("colours", both, 2), D3D_OK);
    EXPECT_EQ(both[0].x, 0.0f);
    EXPECT_EQ(both[1].x, 1.0f);
    // Asking for more elements than the array has is refused, not cut down to the two that exist.
    EXPECT_EQ(effect_->GetVectorArray("colours", both, 3), D3DERR_INVALIDCALL);

    D3DXMATRIX m{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
    // `world` now holds the transpose, so GetMatrix finds the 5 of row 1, column 0 at [0][1].
    // Transposing again on the way out brings back the 2.
    ASSERT_EQ(effect_->SetMatrixTranspose("world", &m), D3D_OK);
    D3DXMATRIX back{};
    ASSERT_EQ(effect_->GetMatrix("world", &back), D3D_OK);
    EXPECT_EQ(back.m[0][1], 5.0f);
    ASSERT_EQ(effect_->GetMatrixTranspose("world", &back), D3D_OK);
    EXPECT_EQ(back.m[0][1], 2.0f);
    ASSERT_EQ(effect_->SetMatrix("small", &m), D3D_OK);   // its 3 by 2 corner
    float cells[6] = {};
    // The raw value is packed row by row without padding: 1, 2, 5, 6, 9, 10. Cell 2 is therefore
    // the start of the second row, not the 3 that the source matrix has there.
    ASSERT_EQ(effect_->GetValue("small", cells, sizeof cells), D3D_OK);
    EXPECT_EQ(cells[1], 2.0f);
    EXPECT_EQ(cells[2], 5.0f);
    EXPECT_EQ(cells[5], 10.0f);
    // A matrix does not fit a scalar, and the call fails instead of storing the first cell.
    EXPECT_EQ(effect_->SetMatrix("scale", &m), D3DERR_INVALIDCALL);

    const char* text = nullptr;
    ASSERT_EQ(effect_->SetString("label", "renamed"), D3D_OK);
    ASSERT_EQ(effect_->GetString("label", &text), D3D_OK);
    EXPECT_STREQ(text, "renamed");
    // Strings and numbers do not convert into each other, in either direction.
    EXPECT_EQ(effect_->SetString("scale", "no"), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect_->SetFloat("label", 1), D3DERR_INVALIDCALL);

    // Unknown names and foreign pointers are refused, never read as handles.
    EXPECT_EQ(effect_->SetFloat("nothing", 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect_->SetFloat(nullptr, 1), D3DERR_INVALIDCALL);
    // Index 99 lies beyond the eight parameters declared above.
    EXPECT_EQ(effect_->GetParameter(nullptr, 99), nullptr);
}

TEST_F(EffectRecording, TexturesAreHeldWhileSet)
{
    Load("texture t;");
    // Taken after Load and compared again after the effect is gone, so it works only because the
    // effect itself adds nothing to the count.
    const int before = script_->objectsAlive;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    ASSERT_EQ(effect_->SetTexture("t", texture), D3D_OK);
    IDirect3DBaseTexture9* got = nullptr;
    ASSERT_EQ(effect_->GetTexture("t", &got), D3D_OK);
    EXPECT_EQ(got, texture);
    got->Release();
    // The references go from 1 at creation to 2 with SetTexture and 3 with GetTexture. The two
    // releases bring them back to 1, which the effect holds.
    EXPECT_EQ(texture->Release(), 1u);   // the effect's reference
    effect_->Release();
    // TearDown releases effect_ when it is not null, so leaving the pointer set would release it
    // twice.
    effect_ = nullptr;
    EXPECT_EQ(script_->objectsAlive, before);
}

TEST_F(EffectRecording, ShadersReadTheirParametersFromTheRegisters)
{
    Load(R"(
float4x4 wvp;
row_major float2x3 rows;
int count = 3;
bool on = true;
float4 tint = {0.5, 0.25, 0.125, 1};
float Sum(float4 v) { return v.x + v.y; }
float4 Vs(float4 p : POSITION) : POSITION { return mul(p, wvp) + float4(mul(float2(1, 0), rows), 0) * count * on; }
float4 Ps() : COLOR { return tint * Sum(tint); }
technique T { pass P { VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }
)");
    D3DXMATRIX m{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
    ASSERT_EQ(effect_->SetMatrix("wvp", &m), D3D_OK);
    // `rows` is 2 by 3, so it takes the upper left corner of m: 1, 2, 3 and 5, 6, 7.
    ASSERT_EQ(effect_->SetMatrix("rows", &m), D3D_OK);
    ASSERT_EQ(effect_->Begin(nullptr, 0), D3D_OK);
    ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
    // A reference, not a copy, so the checks after CommitChanges see the new contents without
    // fetching the vector again.
    const std::vector<float>& c = script_->vertexConstants;
    // A register a column: mul(v, M) is v times M.
    const float expected[] = {
        1, 5, 9, 13,  2, 6, 10, 14,  3, 7, 11, 15,  4, 8, 12, 16,   // wvp
        1, 2, 3, 0,   5, 6, 7, 0,                                   // rows, a register a row
        3, 0, 0, 0,                                                 // count
        1, 0, 0, 0,                                                 // on
        0.5f, 0.25f, 0.125f, 1,                                     // tint
    };
    // Registers follow the order of declaration: wvp takes 0 to 3, rows 4 and 5, count 6, on 7 and
    // tint 8. Each scalar fills a whole register with zeros after it, and ints and bools arrive as
    // floats. Inserting a parameter in the text above shifts all the later ones.
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(c[i], expected[i]) << "register " << i / 4 << " lane " << i % 4;
    // Lane 1 of register 8 is the second component of tint. Ps reads nothing but tint, yet finds
    // it at the same register as in the vertex stage, so both stages share one layout.
    EXPECT_EQ(script_->pixelConstants[8 * 4 + 1], 0.25f);

    // Values set inside a pass reach the registers with CommitChanges.
    effect_->SetFloat("count", 9);
    // Register 6 holds count. It still shows 3 here, because setting a value changes only the
    // effect until the commit.
    EXPECT_EQ(c[6 * 4], 3.0f);
    ASSERT_EQ(effect_->CommitChanges(), D3D_OK);
    EXPECT_EQ(c[6 * 4], 9.0f);
    effect_->EndPass();
    effect_->End();
}

// A parameter of the "TEXTUREFACTOR" semantic (in any case) reads the device's texture
// factor as a colour, red first, whenever the pass commits; others keep their own value.
TEST_F(EffectRecording, TextureFactorParametersReadTheDeviceStateAtEachCommit)
{
    Load(R"(
float4 factor : TextureFactor;
float4 own : COLOR0 = {0.5, 0.5, 0.5, 0.5};
float4 Vs(float4 p : POSITION) : POSITION { return p; }
float4 Ps() : COLOR { return factor + own; }
technique T { pass P { VertexShader = compile vs_2_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }
)");
    // The colour is packed as alpha, red, green, blue, while the register wants red first.
    // 0x80FF0033 thus becomes 1, 0, 0x33 / 255 = 0.2, and 0x80 / 255 for alpha.
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FF0033), D3D_OK);
    ASSERT_EQ(effect_->Begin(nullptr, 0), D3D_OK);
    ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
    const std::vector<float>& c = script_->pixelConstants;
    // The loop reads two registers of four floats, so a shorter vector has to stop the test before
    // it is indexed.
    ASSERT_GE(c.size(), 8u);
    const float first[8] = {1, 0, 0.2f, 128 / 255.0f, 0.5f, 0.5f, 0.5f, 0.5f};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(c[i], first[i]) << i;
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00), D3D_OK);
    // The device state changed behind the effect's back with no parameter set, so the commit has
    // to read the state again and not rely on changed parameters alone.
    ASSERT_EQ(effect_->CommitChanges(), D3D_OK);
    const float second[4] = {0, 1, 0, 1};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(c[i], second[i]) << i;
    effect_->EndPass();
    effect_->End();
}

TEST_F(EffectRecording, ValidationFollowsTheDevicesLimits)
{
    Load(std::string(test::kShaders) + R"(
technique Ps2 { pass P { VertexShader = compile vs_1_1 Vs(); PixelShader = compile ps_2_0 Ps(); } }
technique Ps3 { pass P { VertexShader = compile vs_1_1 Vs(); PixelShader = compile ps_3_0 Ps(); } }
technique Vs3 { pass P { VertexShader = compile vs_3_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }
)");
    IDirect3DDevice9* limited = nullptr;
    // These limits are set after the fixture's device was made and before the limited one. The
    // checks at the end rely on device_ keeping its own, since it still accepts ps_3_0.
    script_->adapters[0].caps.VertexShaderVersion = 0xFFFE0200;
    script_->adapters[0].caps.PixelShaderVersion = 0xFFFF0200;
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = p.BackBufferHeight = 16;
    p.Windowed = 1;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &limited), D3D_OK);
    ID3DXEffect* effect = nullptr;
    const std::string text = std::string(test::kShaders) + R"(
technique Ps2 { pass P { VertexShader = compile vs_1_1 Vs(); PixelShader = compile ps_2_0 Ps(); } }
technique Ps3 { pass P { VertexShader = compile vs_1_1 Vs(); PixelShader = compile ps_3_0 Ps(); } }
technique Vs3 { pass P { VertexShader = compile vs_3_0 Vs(); PixelShader = compile ps_2_0 Ps(); } }
)";
    // Creation succeeds although two of the techniques cannot run on this device. The limits count
    // only in ValidateTechnique, so a caller can load an effect first and then look for a
    // technique that works.
    ASSERT_EQ(pf::D3DXCreateEffect(limited, text.data(), uint32_t(text.size()), nullptr, nullptr, 0, nullptr, &effect,
                                   nullptr),
              D3D_OK);
    EXPECT_EQ(effect->ValidateTechnique("Ps2"), D3D_OK);
    EXPECT_EQ(effect->ValidateTechnique("Ps3"), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->ValidateTechnique("Vs3"), D3DERR_INVALIDCALL);
    // Switching is possible because the device was created with mixed vertex processing. Only the
    // vertex stage moves to software, so this lifts the limit for Vs3 and not for Ps3.
    limited->SetSoftwareVertexProcessing(1);
    EXPECT_EQ(effect->ValidateTechnique("Vs3"), D3D_OK) << "software vertex processing runs vs_3_0";
    limited->SetSoftwareVertexProcessing(0);
    EXPECT_EQ(effect->ValidateTechnique("Nothing"), D3DERR_INVALIDCALL);
    effect->Release();
    // The effect had to go first: a reference it held on the device would keep this from being
    // zero.
    EXPECT_EQ(limited->Release(), 0u);

    // The full device passes all three, unless the script refuses its shaders.
    EXPECT_EQ(effect_->ValidateTechnique("Ps3"), D3D_OK);
    script_->failures["CreateVertexShader"] = D3DERR_NOTAVAILABLE;
    // Validation creates the shaders on the device and hands back the device's own error code,
    // here not the D3DERR_INVALIDCALL used for a version that is too high.
    EXPECT_EQ(effect_->ValidateTechnique("Vs3"), D3DERR_NOTAVAILABLE);
}

TEST_F(EffectRecording, BeginSavesTheStatesItsPassesSetAndEndPutsThemBack)
{
    // The passes set different states on purpose. A alone touches depth, shaders and the sampler,
    // B alone touches blending, so the restore has to cover all passes of the technique and not
    // just the last.
    Load(std::string(test::kShaders) + R"(
texture t;
sampler2D s = sampler_state { Texture = <t>; AddressU = Clamp; MinFilter = Linear; };
float4 Textured(float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv) * tint; }
technique T
{
    pass A { VertexShader = compile vs_1_1 Vs(); PixelShader = compile ps_2_0 Textured(); ZEnable = false; }
    pass B { AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; }
}
)");
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    effect_->SetTexture("t", texture);
    device_->SetRenderState(D3DRS_ZENABLE, 1);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    // The saving round has to come first: the other one leaves its states on the device, and the
    // checks for blend off and wrap addressing would then start from the wrong values.
    for (const uint32_t flags : {0u, D3DXFX_DONOTSAVESTATE}) {
        SCOPED_TRACE(flags);
        device_->SetRenderState(D3DRS_ZENABLE, 1);
        // Emptied in each round, so the call counts below belong to that round alone.
        script_->calls.clear();
        ASSERT_EQ(effect_->Begin(nullptr, flags), D3D_OK);
        // A second Begin is refused and must not disturb the one that is open, since the passes
        // below still run.
        EXPECT_EQ(effect_->Begin(nullptr, flags), D3DERR_INVALIDCALL);
        for (uint32_t pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(effect_->BeginPass(pass), D3D_OK);
            EXPECT_EQ(effect_->BeginPass(pass), D3DERR_INVALIDCALL);
            effect_->EndPass();
        }
        // Counted before End, because restoring would add calls of its own. Pass B has no shaders
        // and must not set the texture again.
        EXPECT_EQ(script_->Calls("SetTexture(0,texture").size(), 1u);
        EXPECT_EQ(script_->Calls("SetSamplerState(0,1,3)").size(), 1u);   // AddressU = Clamp at the sampler's stage
        ASSERT_EQ(effect_->End(), D3D_OK);
        // 9 differs from every value expected below, so a getter that writes nothing is noticed.
        uint32_t z = 9, blend = 9, destination = 9, address = 9;
        device_->GetRenderState(D3DRS_ZENABLE, &z);
        device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
        device_->GetRenderState(D3DRS_DESTBLEND, &destination);
        device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &address);
        if (flags == 0) {
            EXPECT_EQ(z, 1u);
            EXPECT_EQ(blend, 0u);
            EXPECT_EQ(destination, uint32_t(D3DBLEND_ZERO));
            EXPECT_EQ(address, uint32_t(D3DTADDRESS_WRAP));
            // No vertex shader was set before Begin, so restoring means setting null, once.
            EXPECT_EQ(script_->Calls("SetVertexShader(null)").size(), 1u);
        } else {
            // Without saving, what the passes set stays on the device after End: depth off from A,
            // blending on from B.
            EXPECT_EQ(z, 0u);
            EXPECT_EQ(blend, 1u);
            EXPECT_EQ(address, uint32_t(D3DTADDRESS_CLAMP));
        }
    }
    // The last round already closed its Begin, so there is nothing left to end.
    EXPECT_EQ(effect_->End(), D3DERR_INVALIDCALL);
    texture->Release();
}

TEST_F(EffectRecording, ShaderErrorsSurfaceWithTheCompilersText)
{
    struct Case {
        const char* body;
        // Text that the log has to contain. The first case names an unknown identifier in a shader
        // body, the second a semantic that the effect front end or shader compiler does not
        // accept.
        const char* says;
    } cases[] = {
        {"float4 Ps() : COLOR { return undefinedThing; }\n"
         "technique T { pass P { PixelShader = compile ps_2_0 Ps(); } }",
         "undefinedThing"},
        {"float4 Vs() : BOGUS { return 0; }\ntechnique T { pass P { VertexShader = compile vs_1_1 Vs(); } }",
         "unsupported semantic 'BOGUS'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Starts as null, so the release below happens only if a failed compile handed out an
        // object after all.
        ID3DXEffect* effect = nullptr;
        std::string log;
        EXPECT_EQ(Compile(c.body, &effect, &log), E_FAIL);
        EXPECT_NE(log.find(c.says), std::string::npos) << log;
        if (effect)
            effect->Release();
    }
}

TEST_F(EffectRecording, FilesIncludeTheirNeighboursOnly)
{
    test::TempFolder folder;
    // No include handler is passed for this file, so part.fxh has to be found in the folder of
    // main.fx itself. Its parameter is looked up below as proof.
    folder.Write("main.fx", "#include \"part.fxh\"\nfloat main;\n"
                            "sampler2D s;\n"
                            "float4 Lookup(sampler2D from, float2 uv) { return tex2D(from, uv); }\n"
                            "float4 Ps(float2 uv : TEXCOORD0) : COLOR { return Lookup(s, uv) * main; }\n"
                            "technique T { pass P { PixelShader = compile ps_2_0 Ps(); } }\n");
    folder.Write("part.fxh", "float part;\n");
    folder.Write("escape.fx", "#include \"../secret.fxh\"\n");
    // The names are appended with a backslash whatever separator the folder path uses, so the
    // loader has to accept that form.
    const std::u16string base = pf::Utf8ToUtf16(folder.Native());
    ID3DXBuffer* errors = nullptr;
    // The debug compilation too: a sampler handed to a function still compiles.
    ASSERT_EQ(D3DXCreateEffectFromFileW(device_, (base + u"\\main.fx").c_str(), nullptr, nullptr,
                                        D3DXSHADER_DEBUG | D3DXSHADER_SKIPOPTIMIZATION, nullptr, &effect_, &errors),
              D3D_OK);
    if (errors)
        errors->Release();
    // Cleared so that the later check for a non-null buffer proves that the failing call filled
    // it.
    errors = nullptr;
    EXPECT_EQ(effect_->ValidateTechnique("T"), D3D_OK);
    EXPECT_NE(effect_->GetParameterByName(nullptr, "part"), nullptr);
    ID3DXEffect* escaped = nullptr;
    EXPECT_EQ(D3DXCreateEffectFromFileW(device_, (base + u"\\escape.fx").c_str(), nullptr, nullptr, 0, nullptr, &escaped,
                                        &errors),
              E_FAIL);
    ASSERT_NE(errors, nullptr);
    errors->Release();
    // A file that does not exist gives D3DERR_NOTFOUND, while one that is found but does not
    // compile gives E_FAIL. The error buffer is optional, as the null shows.
    EXPECT_EQ(D3DXCreateEffectFromFileW(device_, (base + u"\\none.fx").c_str(), nullptr, nullptr, 0, nullptr, &escaped,
                                        nullptr),
              D3DERR_NOTFOUND);
}

} // namespace

namespace {

using namespace pf;
using test::EffectRecording;

TEST_F(EffectRecording, PassStatesReachTheirStages)
{
    // The same texture reaches three stages by different ways: stage 0 through the sampler that Ps
    // reads, stage 1 through Texture[1], and stage 2 through Sampler[2], which brings the
    // sampler's filter along. References are written both as <t> and as (t).
    Load(R"(
texture t;
sampler s = sampler_state { Texture = (t); MagFilter = Linear; };
float4 Ps(float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv); }
technique T
{
    pass P
    {
        PixelShader = compile ps_2_0 Ps();
        Texture[1] = <t>; AddressU[1] = Mirror; Sampler[2] = (s);
        CullMode = CW; StencilFunc = NotEqual; DepthBias = 0.5;
    }
}
)");
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    effect_->SetTexture("t", texture);
    const std::string created = script_->Calls("CreateTexture(")[0];   // "CreateTexture(texture7,4,..."
    // "CreateTexture(" is 14 characters long, so the name runs from there to the first comma. In
    // the example the comma is at 22, which leaves the 8 characters of "texture7".
    const std::string name = created.substr(14, created.find(',') - 14);
    // Drops the setup calls, so each count below covers only Begin and BeginPass.
    script_->calls.clear();
    ASSERT_EQ(effect_->Begin(nullptr, D3DXFX_DONOTSAVESTATE), D3D_OK);
    ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
    // Sampler calls list stage, state and value: (1,1,2) is AddressU = Mirror on stage 1, and
    // (2,5,2) is MagFilter = Linear on stage 2. Render states 22, 56 and 195 are cull mode,
    // stencil function and depth bias. A depth bias travels as the bits of its float, so 0.5 is
    // 0x3F000000, or 1056964608. Each call has to appear exactly once.
    for (const std::string& call :
         {"SetTexture(1," + name + ")", std::string("SetSamplerState(1,1,2)"), "SetTexture(2," + name + ")",
          std::string("SetSamplerState(2,5,2)"), std::string("SetRenderState(22,2)"), std::string("SetRenderState(56,6)"),
          std::string("SetRenderState(195,1056964608)"), "SetTexture(0," + name + ")", std::string("SetSamplerState(0,5,2)")})
        EXPECT_EQ(script_->Calls(call).size(), 1u) << call;
    effect_->EndPass();
    effect_->End();
    // Gives up the test's own reference; the effect lets go of its own when TearDown releases it.
    texture->Release();
}

} // namespace

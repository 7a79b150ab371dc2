// Random bytes as an effect file. The first byte picks the path: the front end alone on
// the text as the preprocessor would leave it, or the whole compilation (preprocessor
// with its macro and one include, front end, shader compiler) on the recording device,
// after which every parameter, annotation, technique and pass is described, each
// technique validated and run, and every numeric parameter set and read back.
#include "platform/fx/pfEffect.h"
#include "platform/fx/pfFxParser.h"
#include "platform/gfx/pfGfxRecording.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace pf;

// Serves one fixed include from memory, so a compilation never reaches for a file through it.
class OneInclude : public ID3DXInclude {
public:
    HResult Open(D3DXINCLUDE_TYPE, const char* name, const void*, const void** data, uint32_t* bytes) override
    {
        // Any other name fails to open, which lets inputs reach the path of a missing include.
        if (std::strcmp(name, "common.fxh") != 0)
            return E_FAIL;
        // The text is static, so the pointer handed out stays valid after Open returns and Close
        // has nothing to free. The size leaves out the terminating zero.
        static const char kText[] = "float4 fromInclude : COMMON < string UIName = \"c\"; >;\n";
        *data = kText;
        *bytes = sizeof kText - 1;
        return S_OK;
    }
    HResult Close(const void*) override { return S_OK; }
};

// One device serves every input; it and its Direct3D object live to the end.
IDirect3D9* d3d = nullptr;

IDirect3DDevice9* Device()
{
    // The static initialiser runs on the first call only; later inputs get the same device with
    // whatever state earlier ones left on it.
    static IDirect3DDevice9* device = [] {
        d3d = MakeRecordingDirect3D(MakeDefaultRecordingScript());
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = p.BackBufferHeight = 16;
        p.Windowed = 1;
        IDirect3DDevice9* made = nullptr;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &made);
        return made;
    }();
    return device;
}

// Takes the counts in the effect's descriptions at their word: each parameter, annotation,
// technique and pass they promise must be describable, or the run aborts. Results of setting and
// reading values are not checked, since those calls only have to come through without a fault.
void Exercise(ID3DXEffect* effect)
{
    D3DXEFFECT_DESC desc{};
    if (effect->GetDesc(&desc) != D3D_OK)
        std::abort();
    for (uint32_t i = 0; i < desc.Parameters; ++i) {
        D3DXHANDLE p = effect->GetParameter(nullptr, i);
        D3DXPARAMETER_DESC d{};
        if (!p || effect->GetParameterDesc(p, &d) != D3D_OK || !d.Name) {
            std::fprintf(stderr, "a parameter the description counts is missing\n");
            std::abort();
        }
        for (uint32_t a = 0; a < d.Annotations; ++a) {
            D3DXPARAMETER_DESC ad{};
            if (effect->GetParameterDesc(effect->GetAnnotation(p, a), &ad) != D3D_OK)
                std::abort();
        }
        if (d.Type == D3DXPT_BOOL || d.Type == D3DXPT_INT || d.Type == D3DXPT_FLOAT) {
            // The full matrix and the vector go to parameters of every shape, scalars and arrays
            // included, so the sizes often don't match.
            const D3DXMATRIX m{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
            effect->SetMatrix(p, &m);
            const D3DXVECTOR4 v{1, -2, 3, -4};
            effect->SetVector(p, &v);
            float f = 0;
            // 1e30 is far above the int32_t limit of about 2.1e9, so for a float parameter GetInt
            // below meets a value that doesn't fit.
            effect->SetFloat(p, 1e30f);
            effect->GetFloat(p, &f);
            int32_t n = 0;
            effect->GetInt(p, &n);
            // Writes the last element, index 2 of 3 for example; zero elements means there is none
            // to ask for.
            if (d.Elements)
                effect->SetFloat(effect->GetParameterElement(p, d.Elements - 1), 2);
        }
    }
    for (uint32_t t = 0; t < desc.Techniques; ++t) {
        D3DXHANDLE technique = effect->GetTechnique(t);
        D3DXTECHNIQUE_DESC td{};
        if (effect->GetTechniqueDesc(technique, &td) != D3D_OK)
            std::abort();
        for (uint32_t p = 0; p < td.Passes; ++p) {
            D3DXPASS_DESC pd{};
            if (effect->GetPassDesc(effect->GetPass(technique, p), &pd) != D3D_OK)
                std::abort();
            (void)D3DXGetShaderVersion(pd.pVertexShaderFunction);
        }
        // The verdict is ignored: Begin must succeed even for a technique that doesn't validate.
        effect->ValidateTechnique(technique);
        effect->SetTechnique(technique);
        uint32_t passes = 0;
        if (effect->Begin(&passes, 0) != D3D_OK)
            std::abort();
        // A pass may refuse to begin, and then it is not ended either; End still closes the
        // technique.
        for (uint32_t p = 0; p < passes; ++p)
            if (effect->BeginPass(p) == D3D_OK) {
                effect->CommitChanges();
                effect->EndPass();
            }
        effect->End();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One byte is needed for the choice of path, and the limit of 16384 bytes keeps a run short.
    if (size < 1 || size > 1 << 14)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // An even first byte, such as '0' (48), takes the parser alone, and an odd one, such as '1'
    // (49), the whole compilation.
    if (data[0] % 2 == 0) {
        fx::FxEffect effect;
        std::string error;
        // A rejected text is fine, but its message must carry the mark that follows a source
        // position.
        if (!fx::ParseEffect(text, "fuzz.fx", effect, error) && error.find("): error: ") == std::string::npos) {
            std::fprintf(stderr, "an error without its place: %s\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    static OneInclude include;
    // The pair of nulls ends the macro list.
    const D3DXMACRO macros[] = {{"Zorvane", ""}, {nullptr, nullptr}};
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HResult hr = D3DXCreateEffect(Device(), text.data(), uint32_t(text.size()), macros, &include, 0, nullptr,
                                        &effect, &errors);
    if (FAILED(hr) && effect) {
        std::fprintf(stderr, "a failed compilation handed out an effect\n");
        std::abort();
    }
    // Messages are released apart from the effect, since either may come without the other.
    if (errors)
        errors->Release();
    if (effect) {
        Exercise(effect);
        effect->Release();
    }
    return 0;
}

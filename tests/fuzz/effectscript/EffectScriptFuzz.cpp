// Random bytes as the text of a technique's "Script" annotation, parsed against one
// effect of three passes and the parameters the commands name, then run. Parsing either
// succeeds or fails with the instruction's index (or the open block at the end); a run
// yields only passes of the technique and ends within its bound. No graphics device
// exists: the commands that need one do nothing or fail when parsed.
#include "base/xException.h"
#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectScript.h"
#include "platform/fx/pfEffect.h"
#include "platform/gfx/pfGfxRecording.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr char kSource[] = R"(
int count = 3;
int two = 2;
bool no = false;
bool yes = true;
texture texScene;
float4 colour = {1, 0, 0, 1};
float depth = 0.5;
float4 rect = {0, 0, 0.5, 0.5};
technique T { pass a { } pass b { } pass c { } }
)";

// An effect around a compiled one, with no file behind it.
class FuzzEffect : public zo::Effect {
public:
    explicit FuzzEffect(pf::ID3DXEffect* compiled) { Adopt(compiled); }
};

// The device and the effect serve every input and live to the end.
pf::IDirect3D9* d3d = nullptr;
pf::IDirect3DDevice9* device = nullptr;

zo::Effect* TheEffect()
{
    static zo::Effect* effect = [] {
        d3d = pf::MakeRecordingDirect3D(pf::MakeDefaultRecordingScript());
        pf::D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = p.BackBufferHeight = 16;
        p.Windowed = 1;
        d3d->CreateDevice(0, pf::D3DDEVTYPE_HAL, nullptr, pf::D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device);
        pf::ID3DXEffect* compiled = nullptr;
        if (pf::FAILED(pf::D3DXCreateEffect(device, kSource, sizeof kSource - 1, nullptr, nullptr, 0, nullptr, &compiled,
                                            nullptr)) ||
            !compiled) {
            std::fprintf(stderr, "the fixed effect does not compile\n");
            std::abort();
        }
        compiled->SetTechnique(compiled->GetTechnique(0));
        auto* made = new FuzzEffect(compiled);
        made->AddRef();
        return made;
    }();
    return effect;
}

bool StartsWith(const std::u16string& text, const std::u16string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One unit a byte; a zero ends the text as it ends an annotation's string.
    std::u16string text;
    for (size_t i = 0; i < size && data[i]; ++i)
        text.push_back(char16_t(data[i]));
    zo::Effect* effect = TheEffect();
    x::H<zo::EffectScript> script(new zo::EffectScript);
    try {
        script->Parse(effect, text);
    } catch (const x::Exception& e) {
        if (!StartsWith(e.GetText(), u"Error in instruction #") && e.GetText() != u"Unexpected end of script") {
            std::fprintf(stderr, "a parse error without its instruction\n");
            std::abort();
        }
        return 0;
    }
    for (int run = 0; run < 2; ++run) {
        script->Reset();
        try {
            int32_t yielded = 0;
            for (int32_t pass = script->NextPass(); pass != -1; pass = script->NextPass()) {
                if (pass < 0 || pass > 2 || ++yielded > zo::EffectScript::kMaxCommandsPerRun) {
                    std::fprintf(stderr, "pass %d after %d yielded\n", pass, yielded);
                    std::abort();
                }
            }
        } catch (const x::Exception&) {
            // A value read through a missing parameter fails as the effect's error.
        }
    }
    return 0;
}

/*
 * Measures texture fill rate by drawing full-screen quads through an effect. Start hands the black
 * and white textures to the effect and reads how many texels a pixel costs, Draw issues the quads,
 * and PrintReport turns the repeat rate into megatexels a second. The multiplier read in Start is
 * what PrintReport uses, so Start has to come first.
 */
#include "devtools/zoFillrateTest.h"

#include "base/xFormat.h"
#include "engine/devices/zoGfxDevice.h"
#include "engine/render/zoEffect.h"
#include "ui/2d/zoImageRenderer.h"

namespace zo {

namespace {

constexpr float kVirtualWidth = 640, kVirtualHeight = 480;

pf::IDirect3DBaseTexture9* InterfaceOf(BaseTexture* texture) { return texture ? texture->GetInterface() : nullptr; }

} // namespace

void FillrateTest::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"FillrateTest", &x::NewObject<FillrateTest>);
    cls.AddProtectedProperty(u"whiteFilename", &FillrateTest::GetWhiteFilename, &FillrateTest::SetWhiteFilename);
    cls.AddProtectedProperty(u"blackFilename", &FillrateTest::GetBlackFilename, &FillrateTest::SetBlackFilename);
}

std::u16string FillrateTest::GetWhiteFilename() const { return white_ ? white_->GetName() : std::u16string(); }

void FillrateTest::SetWhiteFilename(std::u16string fileName)
{
    // The old texture is dropped before the name is looked at, so an empty name simply unsets it.
    white_ = nullptr;
    if (!fileName.empty())
        LoadTexture(white_, fileName, false, false);
}

std::u16string FillrateTest::GetBlackFilename() const { return black_ ? black_->GetName() : std::u16string(); }

void FillrateTest::SetBlackFilename(std::u16string fileName)
{
    black_ = nullptr;
    if (!fileName.empty())
        LoadTexture(black_, fileName, false, false);
}

// A texture that is not set reaches the effect as none, which samples as black.
void FillrateTest::Start()
{
    AbstractPerformanceTest::Start();
    if (!HasEffect())
        return;
    effect_->SetTexture("g_texBlack", InterfaceOf(black_.GetPtr()));
    effect_->SetTexture("g_texWhite", InterfaceOf(white_.GetPtr()));
    // Not reached without an effect: multiplier then keeps its earlier value, 0 in a new test, and
    // the fill rate comes out as 0.
    multiplier = ReadMultiplier();
}

void FillrateTest::Draw(BaseTexture* texture, const x::Color4_<float>& colour, int32_t count)
{
    ImageRenderer* images = GetImageRenderer();
    if (images == nullptr)
        return;
    const x::Color4_<float> saved = images->color;
    images->color = colour;
    if (HasEffect()) {
        effect_->SetTexture("g_texDiffuse", InterfaceOf(texture));
        effect_->Begin(false);
        // One pass is opened and all the quads are drawn inside it, so count quads cover the
        // screen count times.
        effect_->NextPass();
        const x::Vector4_<float>& region = images->texRgn;
        for (int32_t i = 0; i < count; ++i)
            images->DrawQuad(0, 0, kVirtualWidth, kVirtualHeight, region.x, region.y, region.z, region.w, texture);
        effect_->End();
    }
    images->color = saved;
}

void FillrateTest::PrintReport()
{
    AbstractPerformanceTest::PrintReport();
    const GfxDevice* device = GetGfxDevice();
    // Without a device the rectangle is empty, which makes both figures 0.
    const pf::RECT view = device ? device->backBufferRect : pf::RECT{};
    // Megatexels for one full-screen quad: a 1000 by 500 back buffer with multiplier 4 gives 2.0,
    // and 300 repeats a second then make a fillrate of 600.
    const float oneFill = float(view.bottom - view.top) * float(view.right - view.left) * float(multiplier) * 1e-6f;
    fillrate = repeatsPerSecond * oneFill;
    Print(x::FormatString(u"    OneFill: %f\n", double(oneFill)));
    Print(x::FormatString(u"    Multiplier: %d\n", multiplier));
    Print(x::FormatString(u"    Fillrate: %f MTexels/s\n", double(fillrate)));
}

} // namespace zo

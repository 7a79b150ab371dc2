/*
 * Draws a logo whose opacity falls as the suite's clock moves from start to end, and registers the
 * suite's logo, colour and tests as named properties. Each menu render hands texture, current
 * colour and fraction to a replaceable drawer.
 */
#include "devtools/zoPerformanceTestSuite.h"

#include "ui/2d/zoImageRenderer.h"

#include <algorithm>

namespace zo {

void FadingPerformanceLogo::Draw(BaseTexture* logo, const x::Color4_<float>& colour, float fraction)
{
    ImageRenderer* images = GetImageRenderer();
    if (images == nullptr || logo == nullptr)
        return;
    // The renderer's colour is put back after this one quad, so later drawing is unaffected. With
    // alpha 0.8 and fraction 0.25 the quad gets 0.8 * 0.75 = 0.6; a fraction past 1 stays fully
    // transparent.
    const x::Color4_<float> saved = images->color;
    images->color = colour;
    images->color.a = colour.a * (1 - std::clamp(fraction, 0.0f, 1.0f));
    const x::Vector4_<float>& region = images->texRgn;
    images->DrawQuad(kLeft, kTop, kRight, kBottom, region.x, region.y, region.z, region.w, logo);
    images->color = saved;
}

void PerformanceTestSuite::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"PerformanceTestSuite", &x::NewObject<PerformanceTestSuite>);
    cls.AddProtectedProperty(u"logoFilename", &PerformanceTestSuite::GetLogoFilename,
                             &PerformanceTestSuite::SetLogoFilename);
    cls.AddChildObject(u"logoColor", &PerformanceTestSuite::logoColor);
    cls.AddChildHandleList(u"tests", &PerformanceTestSuite::tests);
}

PerformanceTestSuite::PerformanceTestSuite() : drawer_(std::make_unique<FadingPerformanceLogo>()) {}

PerformanceTestSuite::~PerformanceTestSuite() = default;

std::u16string PerformanceTestSuite::GetLogoFilename() const { return logo_ ? logo_->GetName() : std::u16string(); }

void PerformanceTestSuite::SetLogoFilename(std::u16string fileName)
{
    // The old texture is let go first, so an empty name simply clears the logo.
    logo_ = nullptr;
    if (!fileName.empty())
        LoadTexture(logo_, fileName, false, false);
}

void PerformanceTestSuite::SetLogoDrawer(std::unique_ptr<PerformanceLogo> drawer)
{
    // A null drawer leaves the current one in place, which lets OnRenderMenu call it unchecked.
    if (drawer)
        drawer_ = std::move(drawer);
}

// A suite whose end is its start has nothing to run through: it stands at its start.
float PerformanceTestSuite::GetFraction() const { return end != start ? (now - start) / (end - start) : 0.0f; }

void PerformanceTestSuite::OnRenderMenu() { drawer_->Draw(logo_.GetPtr(), logoColor.GetValue(), GetFraction()); }

} // namespace zo

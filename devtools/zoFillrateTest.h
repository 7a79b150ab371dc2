#pragma once
#include "devtools/zoAbstractPerformanceTest.h"
#include "engine/devices/zoTexture.h"

namespace zo {

// The fill rate: full-screen quads drawn with an effect whose technique says, as its
// "multiplier", how many texels each pixel reads.
class FillrateTest : public x::ImplementType<FillrateTest, AbstractPerformanceTest> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Start() override;
    void PrintReport() override;
    float GetResult() const override { return fillrate; }
    void Draw(BaseTexture* texture, const x::Color4_<float>& colour, int32_t count) override;

    std::u16string GetWhiteFilename() const;
    void SetWhiteFilename(std::u16string fileName);
    std::u16string GetBlackFilename() const;
    void SetBlackFilename(std::u16string fileName);

    int32_t multiplier = 0;
    float fillrate = 0;   // megatexels a second

private:
    x::H<Texture> white_;
    x::H<Texture> black_;
};

} // namespace zo

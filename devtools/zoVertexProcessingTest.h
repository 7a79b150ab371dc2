#pragma once
#include "devtools/zoAbstractPerformanceTest.h"

#include <cstdint>

namespace zo {

class SplittedHWMesh;

// The vertex throughput: a dense grid over a few pixels drawn with an effect whose
// technique says, as its "multiplier", how many times each vertex is processed.
class VertexProcessingTest : public x::ImplementType<VertexProcessingTest, AbstractPerformanceTest> {
public:
    static constexpr const char16_t* kGridLevel = u"6";

    static void DescribeClass(x::StdClass& cls);

    VertexProcessingTest();
    ~VertexProcessingTest() override;

    void Start() override;
    void PrintReport() override;
    float GetResult() const override { return vertexProcessing; }
    void Draw(BaseTexture* texture, const x::Color4_<float>& colour, int32_t count) override;

    SplittedHWMesh* GetMesh() const { return mesh_.GetPtr(); }
    uint32_t GetVertexCount() const { return vertexCount_; }

    int32_t multiplier = 0;
    float vertexProcessing = 0;   // megavertices a second

private:
    x::H<SplittedHWMesh> mesh_;
    uint32_t vertexCount_ = 0;
};

} // namespace zo

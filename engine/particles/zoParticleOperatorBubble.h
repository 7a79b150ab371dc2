#pragma once
#include "base/xVariation.h"
#include "engine/particles/zoParticleOperator.h"

#include <cstdint>
#include <vector>

namespace zo {

// Makes particles drift sideways to their path, swinging with their age: each particle
// takes one of a table of random axes by its random percent.
class BubleMotionOperator : public x::ImplementType<BubleMotionOperator, ParticleOperator> {
public:
    static constexpr uint32_t kMaxAxes = 256;
    // A draw that keeps coming out 0 (a Value of 0) is given up after this many tries.
    static constexpr int kRedraws = 16;

    struct AxisRecord {
        float amplitude = 0;
        // 0 leaves the axis inert.
        float period = 0;
        x::Vector3_<float> axis;
    };

    BubleMotionOperator();
    BubleMotionOperator(const BubleMotionOperator& other);
    ~BubleMotionOperator() override;

    static void DescribeClass(x::StdClass& cls);
    void Update(StateParticleList& particles) override;

    uint32_t GetAxisCount() const { return axisCount_; }
    // Draws the table anew, at most kMaxAxes records.
    void SetAxisCount(uint32_t count);
    const std::vector<AxisRecord>& GetAxes() const { return axes_; }

    x::PartialVariation<float> amplitude{1, 0};
    x::PartialVariation<float> period{1, 0};

private:
    void Listen();
    void OnAmplitudeChanged();
    void OnPeriodChanged();

    uint32_t axisCount_ = 0;
    std::vector<AxisRecord> axes_;
};

} // namespace zo

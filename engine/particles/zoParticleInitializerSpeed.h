#pragma once
#include "engine/particles/zoParticleInitializer.h"

namespace zo {

// A velocity inside a cone about a direction given by longitude and latitude (degrees,
// the latitude measured from +Y), turned and stretched by the emitter's world matrix.
class SpeedInitializer : public x::ImplementType<SpeedInitializer, ParticleInitializer> {
public:
    static constexpr float kRayLength = 10;
    static constexpr int kArcSegments = 20;

    static void DescribeClass(x::StdClass& cls);

    void Initialize(StateParticle& particle) override;
    void SetTransform(const x::Matrix4x4& world) override;
    // Four rays of the cone's edges and four arcs of its cap, from the emitter.
    void DebugRender(const x::Color4_<float>& colour) override;

    float GetLongitude() const { return longitude_; }
    void SetLongitude(float degrees);
    float GetLatitude() const { return latitude_; }
    void SetLatitude(float degrees);
    float GetLongitudeVariation() const { return longitudeVariation_; }
    void SetLongitudeVariation(float degrees);
    float GetLatitudeVariation() const { return latitudeVariation_; }
    void SetLatitudeVariation(float degrees);
    float GetSpeed() const { return speed_; }
    void SetSpeed(float speed);
    float GetSpeedVariation() const { return speedVariation_; }
    void SetSpeedVariation(float percent) { speedVariation_ = percent; }

    float GetWorldLongitude() const { return worldLongitude_; }
    float GetWorldLatitude() const { return worldLatitude_; }
    x::Vector3_<float> GetAxisSpeeds() const { return {sx_, sy_, sz_}; }

private:
    void UpdateDirection();
    void UpdateAxisSpeeds();

    float longitude_ = 0;
    float latitude_ = 0;
    float longitudeVariation_ = 0;
    float latitudeVariation_ = 0;
    float speed_ = 1;
    float speedVariation_ = 0;
    x::Matrix4x4 world_;
    float worldLongitude_ = 0;
    float worldLatitude_ = 0;
    float varLon_ = 0;
    float varLat_ = 0;
    float sx_ = 1, sy_ = 1, sz_ = 1;
};

} // namespace zo

#pragma once
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/render/zoLightFilterArray.h"
#include "engine/render/zoPipelineLight.h"

#include <cstdint>
#include <vector>

namespace zo {

// Decides which lights act on the objects that use it and holds those of the current
// frame in its own array. This kind accepts the active lights of its groups.
class LightFilter : public x::RefCount {
public:
    LightFilter() = default;
    ~LightFilter() override = default;
    LightFilter(const LightFilter&) = delete;
    LightFilter& operator=(const LightFilter&) = delete;

    virtual bool Accepts(const PipelineLight* light) const;

    void AddLight(PipelineLight* light);
    void Clear() { array_.Clear(); }
    void SortByDistance() { array_.SortByDistance(); }
    // The array becomes the device state's current light array.
    void MakeCurrent();
    // The device state's empty array is current again.
    static void ResetCurrent();
    // Whether a lies nearer to the current camera's eye than b.
    static bool CloserToCamera(const LightInfo* a, const LightInfo* b);

    LightFilterArray* GetArray() { return &array_; }
    const LightFilterArray* GetArray() const { return &array_; }

    std::vector<uint32_t> groups;

private:
    LightFilterArray array_;
};

// Every active light: the pipeline's default filter and the lighting phases' own.
class AllLightFilter : public LightFilter {
public:
    bool Accepts(const PipelineLight* light) const override;
};

// The one light whose record it names, while it is active: what a light's shadow casters
// are drawn with.
class OneLightFilter : public LightFilter {
public:
    explicit OneLightFilter(const LightInfo* record) : record_(record) {}
    bool Accepts(const PipelineLight* light) const override;

private:
    const LightInfo* record_;
};

// Where the current camera stands: the scene's camera when one is current, else the eye
// of the device state's view; the origin without either.
x::Vector3_<float> GetCameraEye();
// Whether a lies nearer to the eye than b.
bool CloserTo(const x::Vector3_<float>& eye, const LightInfo* a, const LightInfo* b);

} // namespace zo

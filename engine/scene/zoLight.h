#pragma once
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/render/zoPipelineLight.h"
#include "engine/scene/zoLightC.h"
#include "engine/scene/zoLightInfoExt.h"
#include "engine/scene/zoNode.h"

#include <cstdint>
#include <string>

namespace zo {

// A light source in the scene tree. Each frame an active light places its record at its
// world position, aimed at offsetDir, and announces itself to the pipeline, whose light
// filters hand it to the objects it lights. A light read from a scene file also renders
// its shadow map before the scene is drawn.
class Light : public x::ImplementType<Light, Node>, public PipelineLight {
public:
    Light();
    // Shares the controller, copies the record; active and the group come from the source.
    Light(const Light& other);
    Light& operator=(const Light&) = delete;
    ~Light() override;

    static void DescribeClass(x::StdClass& cls);

    x::ManipulatedObject* Clone() const override;
    // Position +- Attenuation2 on every axis.
    x::Box_<float> GetWorldBox() override;
    bool IsStatic() const override;
    void LoadChunks(SffReader& reader) override;
    void SetAttribute(SffReader& reader, const std::u16string& key, const std::u16string& value) override;
    // Chunk 800 whatever the saveable flag says.
    void Save(SffWriter& writer) override;
    void UpdateTransform() override;
    void RenderSelf() override;
    // Never culled: an active light lights what it reaches even from outside the view.
    void FrustumTest(bool& drawSelf, bool& drawChildren) override;
    // Takes a record; anything else, nodes too, is ignored.
    void AddObject(x::ManipulatedObject* object) override;
    void DetachFromScene() override;
    void AttachToScene() override;
    // The renderer's call: the shadow map.
    void Render() override { RenderShadow(); }

    void RenderShadow();
    void SetGroupName(const std::u16string& name);
    void DrawDebugShape();
    void DrawDebugShapeIfShown();

    const LightInfo* GetLightRecord() const override { return light.GetPtr(); }
    bool IsLightActive() const override { return active; }
    uint32_t GetLightGroup() const override { return Group; }
    x::Box_<float> GetLightBounds() override { return GetWorldBox(); }

    LightInfoExt* GetRecord() const { return light.GetPtr(); }
    bool IsRegistered() const { return registered_; }

    x::H<LightC> controlLight;
    x::H<LightInfoExt> light;
    bool SaveLightParams = false;
    bool active = true;
    x::Vector3_<float> offsetPos{0, 0, 0};
    x::Vector3_<float> offsetDir{0, 0, 0};
    std::u16string GroupName;
    uint32_t Group = 0;

private:
    void ReadParams(SffReader& reader);
    void ReadController(SffReader& reader);
    void Unregister();

    bool registered_ = false;
    // Chunk 1300 met while reading: its offsets are taken from the whole record after the loop.
    bool controllerRead_ = false;
};

// Enters lights (chunk 800) in the scene files' node kinds; done once at start-up.
void RegisterLightNodeKind();

} // namespace zo

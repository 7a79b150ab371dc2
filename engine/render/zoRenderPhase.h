#pragma once
#include "base/xClassBuilder.h"
#include "base/xSmartPtr.h"
#include "engine/render/zoRenderQueue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zo {

class Material;
class Pipeline;
class RenderQueueElement;

// One step of the pipeline's frame: a queue the pipeline fills, an optional material
// whose effect wraps the whole phase, a name under which the pipeline routes elements
// to it, and an enabled flag. One pass of the material draws the queue once (or one
// full-screen quad when the queue is empty).
class RenderPhase : public x::ImplementType<RenderPhase> {
public:
    RenderPhase();
    ~RenderPhase() override;   // leaves its pipeline's table
    RenderPhase(const RenderPhase&) = delete;
    RenderPhase& operator=(const RenderPhase&) = delete;

    static void DescribeClass(x::StdClass& cls);

    virtual void Clear();
    virtual void Add(RenderQueueElement* element);
    virtual void Sort();
    virtual void Render();
    // Moves the phase to the table slot of the new name.
    virtual void SetName(const std::u16string& name);
    virtual std::u16string GetName() const { return name_; }
    virtual bool IsEnabled() const { return enabled_; }
    virtual void SetEnabled(bool on) { enabled_ = on; }
    // This phase when the name is equal; null otherwise.
    virtual RenderPhase* FindPhase(const std::u16string& name);
    virtual Material* GetMaterial() const { return material_.GetPtr(); }
    virtual RenderQueue* GetQueue() const { return queue_.GetPtr(); }
    virtual void Pass(int32_t pass);
    // Reads the reverse flags of the material's current technique anew.
    virtual void SetMaterial(Material* material);

    void OnLoaded() override;   // the reverse flags of the loaded material

    // Leaves the old pipeline's table and enters the new one's; a group hands the
    // pipeline on to its children.
    virtual void SetPipeline(Pipeline* pipeline);
    Pipeline* GetPipeline() const { return pipeline_.Get(); }
    // One flag a pass of the material's current technique, from its "ReverseRenderOrder"
    // annotations; one false flag without a material or effect.
    void UpdateReverseFlags();
    const std::vector<uint8_t>& GetReverseFlags() const { return reverseFlags_; }

protected:
    // A pass without a flag of its own draws forward.
    bool IsReversed(int32_t pass) const;

private:
    void SetMaterialObject(Material* material) { SetMaterial(material); }
    void SetQueueObject(RenderQueue* queue);

    x::WH<Pipeline> pipeline_;
    std::vector<uint8_t> reverseFlags_;
    std::u16string name_;
    bool enabled_ = true;
    x::H<RenderQueue> queue_;
    x::H<Material> material_;
};

// Draws nothing for an empty queue.
class MeshRenderPhase : public x::ImplementType<MeshRenderPhase, RenderPhase> {
public:
    static void DescribeClass(x::StdClass& cls);
    void Pass(int32_t pass) override;
};

// One full-screen quad every pass, whatever the queue holds.
class PostprocessPhase : public x::ImplementType<PostprocessPhase, RenderPhase> {
public:
    static void DescribeClass(x::StdClass& cls);
    void Pass(int32_t pass) override;
};

} // namespace zo

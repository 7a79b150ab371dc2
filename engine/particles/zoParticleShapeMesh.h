#pragma once
#include "engine/particles/zoParticleShape.h"
#include "engine/scene/zoNode.h"

#include <string>
#include <vector>

namespace zo {

// Every particle shown as a copy of a node from a scene file, turned, scaled and placed
// like the particle. The loaded node serves the first particle, clones the rest; clones
// are made as the count grows and kept while the shape lives.
class MeshShape : public x::ImplementType<MeshShape, ParticleShape> {
public:
    static void DescribeClass(x::StdClass& cls);

    void Prepare(StateParticleList& particles) override;

    std::u16string GetFileName() const { return fileName_; }
    // Loads the node at once; a file that cannot be read leaves the shape empty.
    void SetFileName(const std::u16string& name);
    const std::vector<x::H<Node>>& GetNodes() const { return nodes_; }

private:
    std::u16string fileName_;
    std::vector<x::H<Node>> nodes_;
};

} // namespace zo

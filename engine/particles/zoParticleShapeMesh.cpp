/*
 * Shows particles as scene nodes by keeping a pool whose front entry is the loaded prototype and
 * whose other entries are its clones. Setting a file name empties the pool and loads a new
 * prototype; Prepare then grows the pool to fit the list, gives each particle the next node and
 * draws it there and then. Render is not overridden, so the state's own pass adds nothing.
 */
#include "engine/particles/zoParticleShapeMesh.h"

#include "base/xException.h"
#include "base/xPath.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/zoSceneFile.h"

namespace zo {

void MeshShape::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"MeshShape", &x::NewObject<MeshShape>);
    cls.AddProtectedProperty(u"FileName", &MeshShape::GetFileName, &MeshShape::SetFileName, u"");
}

void MeshShape::SetFileName(const std::u16string& name)
{
    // Setting the same name again does nothing, even if its load failed, because the name is kept
    // in either case.
    if (name == fileName_)
        return;
    fileName_ = name;
    nodes_.clear();
    // A description names its mesh inside the data roots (refused names are logged).
    if (name.empty() || !x::file::CheckDataName(name))
        return;
    x::H<Node> node;
    try {
        node = LoadNodeFile(name.c_str());
    } catch (const x::Exception&) {
        return;
    }
    if (!node)
        return;
    // Every copy is placed through its controller, so the prototype must have one.
    if (!node->GetControl())
        node->SetControl(new MatrixC);
    nodes_.push_back(node);
}

void MeshShape::Prepare(StateParticleList& particles)
{
    if (nodes_.empty())
        return;
    const size_t n = particles.size();
    // Growth goes one past the need: with 1 node and 5 particles the pool grows to 6, so a sixth
    // particle needs no new clone.
    if (nodes_.size() != n && n >= nodes_.size()) {
        while (nodes_.size() < n + 1) {
            Node* clone = dynamic_cast<Node*>(nodes_.front()->Clone());
            if (!clone)
                return;
            nodes_.push_back(x::H<Node>(clone));
        }
    }
    size_t k = 0;
    for (const StateParticle& particle : particles) {
        if (k == nodes_.size())
            break;
        Node* node = nodes_[k++].GetPtr();
        x::Matrix4x4 m;
        m.SetRotationEuler(particle.orientation);
        // Scaling whole rows of the rotation stretches the mesh along its own axes before it is
        // turned; the translation sits in the fourth row.
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c)
                m.m[row][c] *= particle.scale[row];
        m.m[3][0] = particle.position.x;
        m.m[3][1] = particle.position.y;
        m.m[3][2] = particle.position.z;
        if (MatrixC* control = node->GetControl())
            control->SetMatrix(m);
        node->Update();
        node->RenderPass();
    }
}

} // namespace zo

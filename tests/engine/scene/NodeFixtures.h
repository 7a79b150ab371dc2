#pragma once
#include "engine/anim/zoMatrixC.h"
#include "engine/render/zoLightFilter.h"
#include "engine/scene/collision/ceBox.h"
#include "engine/scene/zoCamera.h"
#include "engine/scene/zoNode.h"
#include "engine/scene/zoSceneLink.h"
#include "script/console/zoConsolePrint.h"

#include <string>
#include <vector>

namespace nodetest {

using V3 = x::Vector3_<float>;

// Row 3 holds the translation, so matrices here act on row vectors and a child's matrix is
// multiplied on the left of its parent's.
inline x::Matrix4x4 Translate(float x, float y, float z)
{
    x::Matrix4x4 m;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

inline V3 Position(const x::Matrix4x4& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// The console output while it lives, keeping every line printed.
class RecordingConsole : public zo::ConsoleOutput {
public:
    RecordingConsole() { zo::SetConsoleOutput(this); }
    // Clears the output instead of restoring an earlier one, so two of these must not overlap.
    ~RecordingConsole() override { zo::SetConsoleOutput(nullptr); }
    bool IsShown() const override { return true; }
    void Print(const std::u16string& text) override { lines.push_back(text); }
    std::vector<std::u16string> lines;
};

// A controller that reports itself moving.
class MovingC : public zo::MatrixC {
public:
    bool IsStatic() const override { return false; }
    x::ManipulatedObject* Clone() const override { return new MovingC(*this); }
};

class NamedFilter : public zo::LightFilter {
public:
    explicit NamedFilter(std::u16string n) : name(std::move(n)) {}
    bool Accepts(const zo::PipelineLight*) const override { return true; }
    std::u16string name;
};

// The scene's collision lists and light filters, noting every registration.
class RecordingScene : public zo::Scene, public zo::CollisionWorld {
public:
    zo::CollisionWorld* GetCollisionWorld() override { return this; }
    x::H<zo::LightFilter> GetLightFilter(const std::u16string& name) override
    {
        // Each call makes a new filter, so compare against the pointer the node keeps, not a
        // second lookup.
        return x::H<zo::LightFilter>(new NamedFilter(name));
    }
    void Register(zo::Node* node) override
    {
        (node->IsStatic() ? staticNodes : dynamicNodes).push_back(node);
        log.push_back(u"+" + node->name + (node->IsStatic() ? u"s" : u"d"));
    }
    void Unregister(zo::Node* node) override
    {
        // Both lists are searched because the node's static flag may have changed since it was
        // registered.
        std::erase(staticNodes, node);
        std::erase(dynamicNodes, node);
        log.push_back(u"-" + node->name);
    }

    std::vector<zo::Node*> staticNodes;
    std::vector<zo::Node*> dynamicNodes;
    std::vector<std::u16string> log;
};

inline x::H<zo::Node> MakeNode(const std::u16string& name, zo::Node* parent = nullptr)
{
    x::H<zo::Node> node(new zo::Node);
    node->name = name;
    if (parent)
        parent->AddChild(node.GetPtr());
    return node;
}

inline x::H<ce::Box> MakeBox(float half)
{
    x::H<ce::Box> box(new ce::Box);
    box->SetHalfSize({half, half, half});
    return box;
}

// The camera of the frame while it lives.
class ScopedFrameCamera {
public:
    ScopedFrameCamera() { zo::Camera::current = new zo::Camera; }
    ~ScopedFrameCamera() { zo::Camera::current = nullptr; }
    zo::Camera* operator->() const { return zo::Camera::current.Get(); }
};

} // namespace nodetest

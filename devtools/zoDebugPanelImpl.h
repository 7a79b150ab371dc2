#pragma once
#include "base/xColor.h"
#include "base/xContext.h"
#include "base/xMatrix.h"
#include "base/xSmartPtr.h"
#include "base/xVector.h"
#include "engine/render/zoRenderQueueElement.h"
#include "engine/scene/sff/zoDebugPanel.h"
#include "engine/scene/zoNode.h"

#include <string>
#include <vector>

namespace zo {

// The engine's per-frame debug overlay: text lines in a column on the left while
// "misc:showDebugPanel" is on, world lines, world labels and solid shapes whenever they
// are added. The frame draws them at its fixed points and empties them after presenting.
// Reflected as "DebugPanel", its looks kept in the settings file.
class DebugPanelImpl : public x::ManipulatedSingleton<DebugPanelImpl>, public DebugPanel {
public:
    static constexpr float kScreenHeight = 480;
    static constexpr float kLineHeightPerSize = 20;

    struct Line {
        x::Vector3_<float> from, to;
        x::Color4_<float> colour;
    };
    struct Label {
        x::Vector3_<float> position;
        std::u16string text;
    };
    // A shape node placed by its transform, drawn by the render queue in the colour
    // through the texture factor.
    class Geom : public RenderQueueElement {
    public:
        Geom(Node* node, const x::Matrix4x4& transform, const x::Color4_<float>& colour);
        Geom(const Geom& other) = default;

        x::ManipulatedObject* Clone() const override { return new Geom(*this); }
        Effect* GetEffect() override;
        x::Vector3_<float> GetPosition() override;
        void Render() override;

        x::H<Node> node;
        x::Matrix4x4 transform;
        x::Color4_<float> colour;
    };

    static void DescribeClass(x::StdClass& cls);

    DebugPanelImpl();
    ~DebugPanelImpl() override;

    // Both context bases share these; nothing to do on either.
    void OnCreated() override {}
    void OnReleasing() override {}

    virtual void Clear();
    virtual void Render();
    virtual bool IsVisible() const;
    void AddText(const std::u16string& text) override;
    virtual void AddText(const char16_t* text);
    void AddLine(const x::Vector3_<float>& from, const x::Vector3_<float>& to,
                 const x::Color4_<float>& colour) override;
    virtual void RenderLines();
    void AddLabel(const x::Vector3_<float>& point, const std::u16string& text) override;
    virtual void RenderLabels();
    virtual void AddAxes(const x::Matrix4x4& matrix);
    void AddSphere(float radius, const x::Matrix4x4& world, const x::Color4_<float>& colour) override;
    void AddBox(const x::Vector3_<float>& size, const x::Matrix4x4& world, const x::Color4_<float>& colour) override;
    void AddCylinder(float radius, float height, const x::Matrix4x4& world,
                     const x::Color4_<float>& colour) override;
    virtual void ReleaseShapes();
    virtual void DrawLabel(float x, float y, const std::u16string& text);

    const std::vector<std::u16string>& GetTexts() const { return texts_; }
    const std::vector<Line>& GetLines() const { return lines_; }
    const std::vector<Label>& GetLabels() const { return labels_; }
    const std::vector<x::H<Geom>>& GetShapes() const { return shapes_; }

    float backgroundWidth = 200;
    x::Color4_<float> backgroundColor{0, 0, 0, 0.7f};
    x::Color4_<float> textColor{0.7f, 0.7f, 0.7f, 1};
    float textSize = 0.42f;
    x::Color4_<float> nameColor{0.7f, 0.7f, 0.7f, 1};
    float nameSize = 0.51f;

private:
    struct Shape {
        const char16_t* fileName = nullptr;
        x::H<Node> node;
        bool failed = false;   // logged once; not drawn until the shapes are let go
    };
    enum ShapeIndex { kSphere, kBox, kCylinder, kShapeCount };

    void AddShape(ShapeIndex index, const x::Matrix4x4& local, const x::Matrix4x4& world,
                  const x::Color4_<float>& colour);
    Node* LoadShape(ShapeIndex index);

    std::vector<std::u16string> texts_;
    std::vector<Line> lines_;
    std::vector<Label> labels_;
    std::vector<x::H<Geom>> shapes_;
    Shape shapeNodes_[kShapeCount];
};

// The process's panel: made on first use with its stored settings, let go at exit.
DebugPanelImpl* GetDebugPanelImpl();

} // namespace zo

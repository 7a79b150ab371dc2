// The fixture room as a person sees it: every figure and actor a lit box through the
// pipeline on OpenGL under Xvfb, seen from above. At population 0.8 the seats whose
// spectator is shown differ from the empty room and the others equal it; the populated
// frame matches a picture kept beside this test (VK_WRITE_REFERENCE_FRAMES=1 writes it
// anew after a change of Mesa).
#include "tests/game/table/RoomFixture.h"

#include "engine/render/zoEffect.h"
#include "engine/render/zoEffectParam.h"
#include "engine/render/zoEffectPartFactory.h"
#include "engine/render/zoEffectPassCondition.h"
#include "engine/render/zoPipeline.h"
#include "engine/scene/zoCamera.h"
#include "tests/support/BoxMesh.h"
#include "tests/game/table/GlFrameFixture.h"
#include "tests/support/EngineGl.h"
#include "tests/support/PipelineFakes.h"
#include "tests/support/PngPictures.h"

#include <cstdlib>
#include <optional>

namespace {

// Two seats across, five rows deep: the frame keeps the room's 1 : 2.
constexpr int kRoomFrameWidth = 48, kRoomFrameHeight = 96;
constexpr float kFigureHalf = 0.25f;

const std::string kFigureEffect = test::LitBoxEffect("0.2, 0.5, 0.9", "0.3, 1, -0.6");

class RoomOnOpenGL : public tabletest::GlFrameTest {
protected:
    void SetUp() override
    {
        StartGl(kRoomFrameWidth, kRoomFrameHeight);
        if (Stopped())
            return;
        files_.emplace(test::SilentWave(2205), [this] {
            files_->folder.MakeFolder("effects");
            files_->folder.Write("effects/figure.fx", kFigureEffect);
            files_->folder.Write("effects/pipeline.xml", test::kOpaquePipeline);
            zo::SetGlobalPipeline(zo::LoadPipeline(u"effects\\pipeline.xml"));
            zo::LoadEffect(effect_, u"effects\\figure.fx", false, true);
            material_ = new zo::Material;
            material_->SetEffect(effect_);
            mesh_ = new zo::FilteredMeshManager(test::BoxMesh(kFigureHalf));
            return roomtest::Look{mesh_.GetPtr(), material_.GetPtr()};
        });
        ASSERT_NE(zo::GetGlobalPipeline(), nullptr);
        ASSERT_TRUE(effect_ && effect_->GetDefaultTechnique());

        x::Matrix4x4 view, projection;
        view.SetLookAt({0, 10, 2}, {0, 0, 2}, {0, 0, 1});
        projection.SetOrthographic(1.5f, 3.0f, 1.0f, 20.0f);
        zo::Camera::current = new zo::Camera;
        zo::Camera::current->SetViewProjection(view, projection);
        viewProjection_ = view * projection;
    }
    void TearDown() override
    {
        room_.Reset();
        zo::Camera::current = static_cast<zo::Camera*>(nullptr);
        zo::SetGlobalPipeline(nullptr);
        material_.Reset();
        mesh_.Reset();
        effect_.Reset();
        files_.reset();
        StopGl();
    }
    bool Ready() const { return !IsSkipped() && !HasFatalFailure(); }

    // The room updated, queued and drawn as the game state draws it, read back.
    std::vector<uint32_t> Frame()
    {
        room_->Update();
        zo::Pipeline& pipeline = *zo::GetGlobalPipeline();
        device_->BeginScene();
        device_->Clear(0xFF000000, 1.0f, 0, true, true, true);
        zo::Camera::current->Apply();
        pipeline.Clear();
        room_->GetRoot()->RenderPass();
        pipeline.Sort();
        pipeline.Render();
        pipeline.Clear();
        device_->EndScene();
        return test::ReadBackBuffer(device_->GetInterface());
    }

    // The pixels within a box's third of the seat's centre on the screen.
    std::vector<uint32_t> SeatPixels(const std::vector<uint32_t>& frame, int seat) const
    {
        x::Vector3_<float> at;
        x::Matrix4x4::TransformPoint(at, roomtest::SeatPlace(seat), viewProjection_);
        const int cx = int((at.x + 1) * 0.5f * kRoomFrameWidth), cy = int((1 - at.y) * 0.5f * kRoomFrameHeight);
        const int reach = int(kFigureHalf / 3 / 1.5f * kRoomFrameWidth / 2);
        std::vector<uint32_t> pixels;
        for (int y = cy - reach; y <= cy + reach; ++y)
            for (int x = cx - reach; x <= cx + reach; ++x)
                if (x >= 0 && y >= 0 && x < kRoomFrameWidth && y < kRoomFrameHeight)
                    pixels.push_back(frame[size_t(y * kRoomFrameWidth + x)] & 0xFFFFFF);
        return pixels;
    }

    std::optional<roomtest::RoomFiles> files_;
    x::H<zo::Effect> effect_;
    x::H<zo::Material> material_;
    x::H<zo::FilteredMeshManager> mesh_;
    x::Matrix4x4 viewProjection_;
    x::H<g::SnookerRoom> room_;
};

TEST_F(RoomOnOpenGL, ShownSpectatorsFillTheirSeatsAndHiddenOnesLeaveThemEmpty)
{
    if (!Ready())
        return;
    x::Rand::Shared().Seed(7);
    room_ = new g::SnookerRoom;
    room_->Load(roomtest::kRoomScene);
    ASSERT_EQ(room_->GetSpectators().size(), size_t(roomtest::kSeatCount));
    const std::vector<uint32_t> empty = Frame();
    room_->SetPopulation(0.8f);
    const std::vector<uint32_t> populated = Frame();
    ASSERT_EQ(populated.size(), size_t(kRoomFrameWidth * kRoomFrameHeight));

    int shown = 0;
    for (const x::H<g::SnkSpectator>& s : room_->GetSpectators()) {
        const int seat = roomtest::SeatOf(*s);
        SCOPED_TRACE(seat);
        const std::vector<uint32_t> before = SeatPixels(empty, seat), after = SeatPixels(populated, seat);
        ASSERT_FALSE(after.empty());
        if (s->IsShown()) {
            ++shown;
            for (size_t i = 0; i < after.size(); ++i)
                EXPECT_NE(after[i], before[i]) << "a figure covers the seat's middle";
        } else {
            EXPECT_EQ(after, before) << "an empty seat";
        }
    }
    // Both kinds of figure among the shown and among the hidden.
    EXPECT_GT(shown, 2);
    EXPECT_LT(shown, roomtest::kSeatCount);
    for (uint32_t p : SeatPixels(empty, 0))
        EXPECT_EQ(p, 0u) << "the empty room is the cleared background";
    EXPECT_TRUE(test::MatchesReferencePicture(source_ + "/tests/game/table/frames/room_populated.png", populated,
                                              kRoomFrameWidth, kRoomFrameHeight, 8, 12));
}

} // namespace

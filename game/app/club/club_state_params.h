#pragma once
#include "base/xReflection.h"
#include "base/xVector.h"
#include "engine/anim/zoAnimControl.h"

#include <string>

namespace g {

// The club scene's settings from its data folder: the room, the sign's background, the
// flight curve, the projection and the painting rectangles of the club-name texture.
class ClubStateParams : public x::ImplementType<ClubStateParams> {
public:
    static constexpr char16_t kFileName[] = u"scene\\club\\params.xml";

    static void DescribeClass(x::StdClass& cls);

    std::u16string sceneName = u"scene\\club\\scene.sff";
    std::u16string texClubBG = u"scene\\club\\Lobby_Street_tiles.*";
    zo::AnimControl<float> cameraPosAnim;
    x::Vector3_<float> cameraPos{0, 0, 0};      // kept for the data; the club's places decide
    x::Vector3_<float> cameraLookAt{0, 0, 0};
    float FOV = 0.75f;
    float aspect = 0.75f;                        // height over width
    float zNear = 0.1f;
    float zFar = 1000;
    x::Vector4_<int32_t> rci{0, 0, 640, 480};
    x::Vector4_<float> rc{0, 0, 640, 160};
    bool renderAlways = true;
};

} // namespace g

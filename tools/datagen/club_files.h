#pragma once
// The club's default data: the room the club state flies its camera through, with the
// places' points and the name sign, the scene's settings with the flight curve, the
// sign's background picture and the club's looped tune.
#include "tools/datagen/generated_file.h"

#include <vector>

namespace datagen {

// The places the club looks up by name, in the order of its modes 1 to 6.
extern const char16_t* const kClubPlaces[6];
// The collector drops the first six characters of a point's name and takes the last one
// as the role: 0 the eye, 1 what it looks at.
extern const char16_t* const kClubPointPrefix;
extern const char16_t* const kClubSignTexture;
// The pictures of the tables' cloth, the notice board and the players' picture.
extern const char16_t* const kClubSurfaces[3];
// The sign's quad shows the top of the name texture: the club paints its 640 by 480
// target only in the rectangle (0, 0, 640, 160).
inline constexpr float kClubSignTextureTop = 160.0f / 480.0f;

// The flight curve runs from -pi/2 to pi/2 over this many seconds.
inline constexpr float kClubFlightSeconds = 1.5f;
// The tune's length: eight beats at 150 a minute, a whole number of bars so that it loops.
inline constexpr float kClubTuneSeconds = 3.2f;
inline constexpr int kClubTuneRate = 44100;

// "scene\club\scene.sff": floor, walls, the bar counter, the notice board, the picture,
// four tables, the lamps, the "point" nodes and the "text_plane" sign.
GeneratedFile MakeClubScene();
// "scene\club\Lobby_Street_tiles.png" and the pictures the room's surfaces name.
std::vector<GeneratedFile> MakeClubTextures();
// "scene\club\params.xml": the reflected "ClubStateParams" with its flight curve.
GeneratedFile MakeClubParams();
// "media.df0": an Ogg Vorbis tune whose end runs into its start.
GeneratedFile MakeClubTune();
// The tune's samples, stereo interleaved, in -1..1.
std::vector<float> ClubTuneSamples();

} // namespace datagen

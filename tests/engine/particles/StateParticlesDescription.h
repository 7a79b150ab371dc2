#pragma once

namespace test {

// A fountain of a super particle system: a time birth into a state of orange sparks
// (placed in a small sphere, sent up in a cone, coloured and sized by draws) that move
// on after 0.6 s into a state that falls under a plane's force and turns from light to
// deep blue; both drawn as facing quads with the sprite effect.
inline constexpr const char* kFountainDescription =
    "<SuperParticleSystem><Births><TimeBirth Rate=\"60\"><DestState>"
    "<ParticleState MaxParticles=\"400\">"
    "<Initializers>"
    "<VolumePositionInitializer><Object><ParamSphere Radius=\"0.2\"/></Object></VolumePositionInitializer>"
    "<SpeedInitializer Latitude=\"15\" LatitudeVariation=\"12\" LongitudeVariation=\"180\" Speed=\"3\""
    " SpeedVariation=\"20\"/>"
    "<ColorInitializer MinColor=\"(1, 0.3, 0, 1)\" MaxColor=\"(1, 0.6, 0.05, 1)\"/>"
    "<ScaleInitializer><ScaleFactor><PartialVariation_float Value=\"0.1\" Variation=\"0.3\"/></ScaleFactor></ScaleInitializer>"
    "</Initializers>"
    "<Transitions><AgeTransition MaxAge=\"0.6\" RemoveParticle=\"1\" RestartParticleAge=\"1\"><DestState>"
    "<ParticleState MaxParticles=\"400\">"
    "<Transitions><AgeTransition MaxAge=\"1.2\" RemoveParticle=\"1\"/></Transitions>"
    "<Operators>"
    "<ForceOperator><Forces><DirectForce Force=\"-5\"/></Forces></ForceOperator>"
    "<ColorOperator><Anim><LinearAnim_Color4><keys>"
    "<AnimKey_Color4 time=\"0\" value=\"(0.4, 0.7, 1, 1)\"/>"
    "<AnimKey_Color4 time=\"1.2\" value=\"(0, 0.1, 1, 0.3)\"/>"
    "</keys></LinearAnim_Color4></Anim></ColorOperator>"
    "</Operators>"
    "<Shape><FacingShape><Material><Material effect=\"effects\\sprites.fx\"/></Material></FacingShape></Shape>"
    "</ParticleState></DestState></AgeTransition></Transitions>"
    "<Shape><FacingShape><Material><Material effect=\"effects\\sprites.fx\"/></Material></FacingShape></Shape>"
    "</ParticleState></DestState></TimeBirth></Births></SuperParticleSystem>";

} // namespace test

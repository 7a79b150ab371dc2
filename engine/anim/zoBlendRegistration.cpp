#include "engine/anim/zoAnimBlenderChannelSet.h"
#include "engine/anim/zoCompoundAnimC.h"

namespace zo {

namespace {

// The composed and compound controllers, the blender and its masks, in the start-up
// order of the unit they share with the plain matrix controllers.
bool RegisterBlendClasses()
{
    AnimC::GetStaticClass();
    CompoundAnimC::GetStaticClass();
    AnimBlender::GetStaticClass();
    AnimBlenderChannel::GetStaticClass();
    BonesSet::GetStaticClass();
    Bone::GetStaticClass();
    AnimBlenderChannelSet::GetStaticClass();
    AnimBlenderPriorityChannelSet::GetStaticClass();
    CompoundAnimC::AnimInfo::GetStaticClass();
    return true;
}

const bool registered = RegisterBlendClasses();

} // namespace

} // namespace zo

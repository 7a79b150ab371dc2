/*
 * Registers the fields of the club scene's settings by name, so that they can be set from data.
 * The quoted names tie the data to the fields: renaming a field here is harmless, changing its
 * text cuts off the files that use it. Fields the data leave out keep the defaults from the class.
 */
#include "game/app/club/club_state_params.h"

#include "base/xClassBuilder.h"

namespace g {

void ClubStateParams::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ClubStateParams", &x::NewObject<ClubStateParams>);
    cls.AddPublicProperty(u"sceneName", &ClubStateParams::sceneName, u"");
    cls.AddPublicProperty(u"texClubBG", &ClubStateParams::texClubBG, u"");
    cls.AddChildObject(u"cameraPosAnim", &ClubStateParams::cameraPosAnim, u"");
    cls.AddPublicProperty(u"cameraPos", &ClubStateParams::cameraPos, u"");
    cls.AddPublicProperty(u"cameraLookAt", &ClubStateParams::cameraLookAt, u"");
    cls.AddPublicProperty(u"FOV", &ClubStateParams::FOV, u"");
    cls.AddPublicProperty(u"aspect", &ClubStateParams::aspect, u"");
    cls.AddPublicProperty(u"zNear", &ClubStateParams::zNear, u"");
    cls.AddPublicProperty(u"zFar", &ClubStateParams::zFar, u"");
    cls.AddPublicProperty(u"rci", &ClubStateParams::rci, u"");
    cls.AddPublicProperty(u"rc", &ClubStateParams::rc, u"");
    cls.AddPublicProperty(u"renderAlways", &ClubStateParams::renderAlways, u"");
}

} // namespace g

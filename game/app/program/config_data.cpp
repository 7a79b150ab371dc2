/*
 * Describes the settings record to the reflection system, which can then create it by class name
 * and reach its fields as named properties.
 */
#include "game/app/program/config_data.h"

#include "base/xClassBuilder.h"

namespace g {

// The empty u"" literal makes the joined text UTF-16; the macro must therefore expand to a string
// literal.
ConfigData::ConfigData() : registerURL(u"" VK_REGISTER_URL) {}

void ConfigData::DescribeClass(x::StdClass& cls)
{
    cls.Register(u"ConfigData", &x::NewObject<ConfigData>);
    // These names are the attributes in the settings file: renaming one leaves values saved under
    // the old name unread.
    cls.AddPublicProperty(u"clrBlue", &ConfigData::clrBlue, u"");
    cls.AddPublicProperty(u"clrRed", &ConfigData::clrRed, u"");
    cls.AddPublicProperty(u"clrGreen", &ConfigData::clrGreen, u"");
    cls.AddPublicProperty(u"clrBlack", &ConfigData::clrBlack, u"");
    cls.AddPublicProperty(u"clrYellow", &ConfigData::clrYellow, u"");
    cls.AddPublicProperty(u"clrPurple", &ConfigData::clrPurple, u"");
    cls.AddPublicProperty(u"clrTeal", &ConfigData::clrTeal, u"");
    cls.AddPublicProperty(u"clrDarkGreen", &ConfigData::clrDarkGreen, u"");
    cls.AddPublicProperty(u"lastLogin", &ConfigData::lastLogin, u"");
    cls.AddPublicProperty(u"cursorFile", &ConfigData::cursorFile, u"");
    cls.AddPublicProperty(u"registerURL", &ConfigData::registerURL, u"");
}

} // namespace g

#pragma once
#include "base/xColor.h"
#include "base/xReflection.h"

#include <string>

namespace g {

// The player's own settings, kept in "config.xml" of the per-user folder: the eight
// table-cloth colours, the last login name, the cursor's texture and the registration
// page. A new record holds the defaults; the file's attributes override them one by one.
class ConfigData : public x::ImplementType<ConfigData> {
public:
    using Colour = x::Color4_<float>;

    ConfigData();
    static void DescribeClass(x::StdClass& cls);

    Colour clrBlue{0.21f, 0.39f, 0.76f, 1.0f};
    Colour clrRed{0.49f, 0.16f, 0.15f, 1.0f};
    Colour clrGreen{0.14f, 0.72f, 0.176f, 1.0f};
    Colour clrBlack{0.09f, 0.15f, 0.12f, 1.0f};
    Colour clrYellow{1.0f, 0.83f, 0.36f, 1.0f};
    Colour clrPurple{0.24f, 0.26f, 0.5f, 1.0f};
    Colour clrTeal{0.31f, 0.56f, 0.63f, 1.0f};
    Colour clrDarkGreen{0.2f, 0.35f, 0.24f, 1.0f};
    std::u16string lastLogin = u"Visitor";
    std::u16string cursorFile = u"textures\\img_cursor.*";
    std::u16string registerURL;   // the installation's page, set by the constructor
};

} // namespace g

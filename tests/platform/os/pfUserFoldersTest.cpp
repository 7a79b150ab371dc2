/*
 * Checks where a program's data, configuration and documents go under the XDG rules. HOME points
 * at a temporary folder throughout, so the user's own settings play no part, and scoped objects
 * set the other variables and restore them in reverse order.
 */
#include "platform/os/pfUserFolders.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// Sets an environment variable for the life of the object.
class EnvVar {
public:
    // Keeps the name as a pointer, so the text must outlive the object; string literals do. The
    // old value is copied before it is replaced, and a null value removes the variable.
    EnvVar(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UserFolders, FollowTheXdgVariables)
{
    test::TempFolder dir;
    EnvVar home("HOME", dir.Native().c_str());
    {
        // One value ends in a slash and the other does not; both results must have exactly one.
        EnvVar data("XDG_DATA_HOME", "/data/");
        EnvVar config("XDG_CONFIG_HOME", "/conf");
        EXPECT_EQ(pf::UserDataFolder(u"velkin"), u"/data/velkin/");
        EXPECT_EQ(pf::UserConfigFolder(u"velkin"), u"/conf/velkin/");
    }
    // The XDG rules ask for absolute paths, so this one is ignored and the default under HOME
    // applies.
    EnvVar relative("XDG_DATA_HOME", "relative/path");
    EnvVar config("XDG_CONFIG_HOME", nullptr);
    const std::u16string root = pf::Utf8ToUtf16(dir.Native());
    EXPECT_EQ(pf::UserDataFolder(u"velkin"), root + u"/.local/share/velkin/");
    EXPECT_EQ(pf::UserConfigFolder(u"quenlo"), root + u"/.config/quenlo/");
    EXPECT_EQ(pf::DocumentsFolder(u"velkin"), root + u"/Documents/velkin/");

    dir.MakeFolder(".config");
    dir.Write(".config/user-dirs.dirs", std::string("# xdg\nXDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n"));
    EXPECT_EQ(pf::DocumentsFolder(u"velkin"), root + u"/Papiere/velkin/");
    // A setting that names the home folder itself does not count, and the default Documents folder
    // is used again.
    dir.Write(".config/user-dirs.dirs", std::string("XDG_DOCUMENTS_DIR=\"$HOME/\"\n"));
    EXPECT_EQ(pf::DocumentsFolder(u"velkin"), root + u"/Documents/velkin/");
}

} // namespace

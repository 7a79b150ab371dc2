#include "base/xSecrets.h"

#include "platform/os/pfUtf8.h"

#include <gtest/gtest.h>

namespace {

// A secret name as the console environment registers it, for the length of one test.
class SecretName {
public:
    explicit SecretName(const std::u16string& name) : name_(name) { x::AddSecretName(name_); }
    ~SecretName() { x::RemoveSecretName(name_); }

private:
    std::u16string name_;
};

TEST(Secrets, ValuesGivenToASecretNameAreStarredWhereverTheyStand)
{
    SecretName password(u"password");
    struct Case {
        const char16_t* text;
        const char16_t* shown;
    } cases[] = {
        // A command line is logged before any variable holds the value.
        {u"Command line: /bin/velkin /debug net:password = \"hunter2\"; Quit(); ",
         u"Command line: /bin/velkin /debug net:password = \"********\"; Quit(); "},
        {u"net:password=\"hunter2\";", u"net:password=\"********\";"},
        // Inside the text of a binding, on the command line and as BindList prints it.
        {u"Bind(\"F1\", \"pressed\", \"net:password = \\\"tiger\\\"; Quit();\");",
         u"Bind(\"F1\", \"pressed\", \"net:password = \\\"********\\\"; Quit();\");"},
        {u"when F1 pressed: \"net:password = \"tiger\";\"", u"when F1 pressed: \"net:password = \"********\";\""},
        // A quote escaped inside the value is part of it.
        {u"net:password = \"ti\\\"ger\";", u"net:password = \"********\";"},
        // A line that does not compile: an open string runs to the end of the line.
        {u"Error executing script: net:password = \"swordfish\n    unterminated string",
         u"Error executing script: net:password = \"********\n    unterminated string"},
        // Shortened names and any case reach the variable too; a bare value is starred.
        {u"net:x:PassWord = 12345;", u"net:x:PassWord = ********;"},
        {u"a = 1; net:password = \"x\"; net:password = \"y\";", u"a = 1; net:password = \"********\"; net:password = \"********\";"},
        // No value given: a comparison, a longer name, the name alone.
        {u"if (net:password == \"a\")", u"if (net:password == \"a\")"},
        {u"net:passwords = \"a\";", u"net:passwords = \"a\";"},
        {u"net:password", u"net:password"},
        {u"net:password = ;", u"net:password = ;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pf::Utf16ToUtf8(c.text));
        EXPECT_EQ(pf::Utf16ToUtf8(x::HideSecrets(c.text)), pf::Utf16ToUtf8(c.shown));
    }
}

TEST(Secrets, NamesAndValuesWorkTogetherAndGoWhenRemoved)
{
    {
        SecretName password(u"password");
        x::AddSecret(u"hunter2");
        EXPECT_EQ(pf::Utf16ToUtf8(x::HideSecrets(u"net:password = \"hunter2\"; said hunter2")),
                  "net:password = \"********\"; said ********");
        x::RemoveSecret(u"hunter2");
    }
    EXPECT_EQ(pf::Utf16ToUtf8(x::HideSecrets(u"net:password = \"hunter2\";")), "net:password = \"hunter2\";");
}

} // namespace

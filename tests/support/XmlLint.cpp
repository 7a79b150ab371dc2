/*
 * Runs xmllint through the shell to collect its output and exit code, and writes UTF-16LE files
 * byte by byte.
 */
#include "tests/support/XmlLint.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>

namespace test {

int RunXmlLint(const std::string& options, const std::string& path, std::string* out)
{
    // The options stay unquoted so that they can hold several switches.
    const std::string command = "xmllint " + options + " '" + path + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run xmllint");
    std::string text;
    char buffer[4096];
    size_t n;
    // Reading to the end first keeps xmllint from blocking on a full pipe.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    const int status = ::pclose(pipe);
    if (out)
        *out = text;
    // Death by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WriteUtf16File(const std::string& path, const std::u16string& text)
{
    std::ofstream file(path, std::ios::binary);
    file.put(static_cast<char>(0xFF));
    file.put(static_cast<char>(0xFE));
    for (char16_t c : text) {
        // Low byte first, matching the mark: U+0416 becomes 16 04.
        file.put(static_cast<char>(c & 0xFF));
        file.put(static_cast<char>(c >> 8));
    }
}

} // namespace test

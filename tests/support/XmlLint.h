#pragma once
#include <string>

namespace test {

// Runs xmllint, the independent reader of libxml2, on a file. Answers its exit code
// and, in out, what it printed on stdout (the canonical form with "--c14n").
int RunXmlLint(const std::string& options, const std::string& path, std::string* out = nullptr);

// Writes a text as a UTF-16LE file with the byte-order mark FF FE.
void WriteUtf16File(const std::string& path, const std::u16string& text);

} // namespace test

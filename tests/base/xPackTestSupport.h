#pragma once
#include "base/xPack.h"
#include "platform/os/pfFiles.h"
#include "platform/os/pfUtf8.h"
#include "tests/support/DffBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace test {

// A fresh temporary folder, or a sub-folder of it, made the current one, as the
// program's folder is for the packs; the previous current folder comes back afterwards.
class InTempFolder : public TempFolder {
public:
    explicit InTempFolder(const std::string& sub = "")
    {
        pf::GetCurrentFolder(previous_);
        if (!sub.empty())
            MakeFolder(sub);
        EXPECT_EQ(pf::SetCurrentFolder(sub.empty() ? Native() : Native(sub)), 0);
    }
    ~InTempFolder() { pf::SetCurrentFolder(previous_); }

private:
    std::string previous_;
};

// What a stream hands out until its end, read in small steps.
template <class S>
std::string ReadAll(S& stream, uint32_t step = 3)
{
    std::string out;
    char buffer[16];
    for (;;) {
        try {
            const int32_t got = stream.Read(buffer, step);
            if (got <= 0)
                return out;
            out.append(buffer, static_cast<size_t>(got));
        } catch (const std::exception&) {
            return out;
        }
    }
}

// What the pack gives under the name, read whole, or "(none)".
inline std::string Opened(x::Pack& pack, const std::u16string& name, const x::ResourceTypeSettings* settings)
{
    const x::H<x::fStream> stream = pack.OpenFile(name, settings);
    return stream ? ReadAll(*stream) : "(none)";
}

} // namespace test

#include "base/xSecrets.h"

#include "base/xStr.h"

#include <algorithm>
#include <vector>

namespace x {

namespace {

std::vector<std::u16string>& Secrets()
{
    static std::vector<std::u16string> secrets;
    return secrets;
}

} // namespace

void AddSecret(const std::u16string& secret)
{
    if (!secret.empty())
        Secrets().push_back(secret);
}

void RemoveSecret(const std::u16string& secret)
{
    auto& secrets = Secrets();
    const auto it = std::find(secrets.begin(), secrets.end(), secret);
    if (it != secrets.end())
        secrets.erase(it);
}

std::u16string HideSecrets(std::u16string_view text)
{
    std::u16string out(text);
    if (Secrets().empty())
        return out;
    // Longest first, so that a secret holding a shorter one is hidden whole.
    std::vector<std::u16string> secrets = Secrets();
    std::sort(secrets.begin(), secrets.end(),
              [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
    for (const std::u16string& secret : secrets)
        ReplaceAll(out, secret, u"********");
    return out;
}

} // namespace x

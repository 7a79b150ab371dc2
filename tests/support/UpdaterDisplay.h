#pragma once
#include <string>

namespace test {

// A private X server (Xvfb) for a test that must see real windows; it ends with the
// object. Not running when Xvfb is missing or does not come up. A bare server resets
// whenever its last client leaves, as a fresh X server does; the others stay as they are.
class UpdaterDisplay {
public:
    UpdaterDisplay(int width = 1024, int height = 768, bool bare = false);
    ~UpdaterDisplay();
    UpdaterDisplay(const UpdaterDisplay&) = delete;
    UpdaterDisplay& operator=(const UpdaterDisplay&) = delete;

    bool Running() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }   // ":N", for DISPLAY
    const std::string& Error() const { return error_; }

private:
    int pid_ = -1;
    std::string name_;
    std::string error_;
};

} // namespace test

#pragma once

namespace zo {

// The accessibility hot keys (sticky, toggle and filter keys) that could pull a
// full-screen game out of focus. The desktops this runs on give a program no hold on
// them, so the record keeps nothing and changes nothing; it stays for the main loop's
// shape: saved at loop start, hot keys barred, restored however the loop ends.
class ShortcutKeySettings {
public:
    ~ShortcutKeySettings() { Restore(); }
    void Save() {}
    void Allow(bool /*allow*/) {}
    void Restore() {}
};

} // namespace zo

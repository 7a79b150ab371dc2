#pragma once
// What the table's screen tests read of the practice table: the referee's dumps that Left
// Ctrl + R writes into a log pack, the saved replays, and where the first view shows a
// point of the table.
#include "base/xMatrix.h"
#include "base/xVector.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace velkintest {

class VelkinClient;

inline constexpr char kBeginDump[] = "////////////////////////// BEGIN DUMP //////////////////////////\n";

// The values that dump lines give after their label ("State:"), in order; the first one,
// "<none>" without it.
std::vector<std::string> DumpValues(const std::string& dump, const std::string& label);
std::string DumpValue(const std::string& dump, const std::string& label);

// Every dump of the log packs in the documents folder, oldest pack first, without the
// files' carriage returns; how many dumps a text holds.
std::string DumpsIn(const std::filesystem::path& documents);
size_t CountDumps(const std::string& dumps);

// Left Ctrl + R until a new dump came; the newest dump. The pack's message box says where
// it went: Return closes it, and a frame later the HUD has let go of it. A motion read while
// Ctrl was down pans the view: Tab puts the first view back.
std::string NewDump(const VelkinClient& client);

// The replays saved so far, beside the program and in the documents folder.
std::vector<std::filesystem::path> SavedReplays(const std::filesystem::path& install, const std::filesystem::path& documents);

// Where the first view shows a point of the generated table: the referee looks straight
// down on the arc-ball's target through the table's projection.
class FirstView {
public:
    FirstView();
    // The game's point (640 by 480), rounded, and the 960 by 720 screen's pixel.
    std::pair<int, int> Point(const x::Vector3_<float>& p) const;
    std::pair<int, int> Pixel(const x::Vector3_<float>& p) const;

private:
    std::pair<float, float> Projected(const x::Vector3_<float>& p) const;
    x::Matrix4x4 view_, projection_;
};

} // namespace velkintest

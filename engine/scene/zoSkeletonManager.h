#pragma once
#include "engine/scene/zoSkeletonNode.h"

#include <map>
#include <string>

namespace zo {

// One fully loaded skeleton per (skin file, animation list), handed out as clones. It
// lives from the graphics device's creation to its shutdown.
class SkeletonManager {
public:
    // Reads the node tree of a scene file; the scene loader puts its own in.
    using NodeFileLoader = x::H<Node> (*)(const std::u16string& fileName);

    // A fresh manager (the old one and its masters released), and none.
    static void Install();
    static void Remove();
    static SkeletonManager* Get();

    // A clone of the cached master; without a manager a skeleton built anew. Errors of
    // the files pass through, and the next call with the key tries again.
    static x::H<SkeletonNode> CreateSkeleton(const std::u16string& skinFile, const std::u16string& animationList);
    static x::H<SkeletonNode> BuildSkeleton(const std::u16string& skinFile, const std::u16string& animationList);

    // Null puts the scene files' node-file reader back (names inside the data folders).
    static void SetNodeFileLoader(NodeFileLoader loader);
    static x::H<Node> LoadNodeFile(const std::u16string& fileName);

    // By plain UTF-16 order: keys differing in case are different.
    std::map<std::u16string, x::H<SkeletonNode>> masters;
};

} // namespace zo

/*
 * Builds skeletons from a skin file and an animation list and keeps one master for each pair.
 * CreateSkeleton looks the pair up, builds the master on first use and returns a clone;
 * BuildSkeleton does the same loading without the cache. Node files, for skins and for animation
 * channels alike, go through LoadNodeFile, which checks the name before the replaceable loader
 * sees it.
 */
#include "engine/scene/zoSkeletonManager.h"

#include "base/xPackManager.h"
#include "base/xPath.h"
#include "engine/anim/zoMatrixC.h"
#include "engine/scene/sff/zoSffReader.h"
#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoSceneFile.h"

#include <memory>

namespace zo {

namespace {

std::unique_ptr<SkeletonManager> gManager;

x::H<Node> ReadNodeFile(const std::u16string& fileName)
{
    return zo::LoadNodeFile(fileName.c_str());
}

// Kept apart from the manager, so a loader once set survives Install and Remove.
SkeletonManager::NodeFileLoader gLoader = &ReadNodeFile;

} // namespace

void SkeletonManager::Install() { gManager = std::make_unique<SkeletonManager>(); }

void SkeletonManager::Remove() { gManager.reset(); }

SkeletonManager* SkeletonManager::Get() { return gManager.get(); }

void SkeletonManager::SetNodeFileLoader(NodeFileLoader loader) { gLoader = loader ? loader : &ReadNodeFile; }

x::H<Node> SkeletonManager::LoadNodeFile(const std::u16string& fileName)
{
    // Checked as given: normalising would fold the climbing parts away.
    if (!x::file::CheckDataName(fileName))
        throw x::Exception(u"Refused file name outside the data folders: " + fileName);
    return gLoader(x::file::NormalizePath(fileName.c_str()));
}

// Children are added before the animations, because LoadAnimations binds channels to the first
// child and stops early when there is none.
x::H<SkeletonNode> SkeletonManager::BuildSkeleton(const std::u16string& skinFile, const std::u16string& animationList)
{
    x::H<Node> bones = LoadNodeFile(skinFile);
    x::H<SkeletonNode> skeleton(new SkeletonNode);
    x::H<MatrixC> control(new MatrixC);
    control->SetMatrix(x::Matrix4x4::Identity);
    skeleton->SetControl(control.GetPtr());
    skeleton->AddChild(bones.GetPtr());
    skeleton->LoadAnimations(animationList);
    return skeleton;
}

x::H<SkeletonNode> SkeletonManager::CreateSkeleton(const std::u16string& skinFile, const std::u16string& animationList)
{
    SkeletonManager* manager = Get();
    if (!manager)
        return BuildSkeleton(skinFile, animationList);
    // The lookup inserts an empty handle for a new key. If the build throws, that handle stays
    // empty and the next call builds again. The reference remains valid during the build, since
    // std::map doesn't move its elements.
    x::H<SkeletonNode>& master = manager->masters[skinFile + u", " + animationList];
    if (!master)
        master = BuildSkeleton(skinFile, animationList);
    // The master itself is never handed out: what a caller does to its skeleton stays
    // out of every later clone.
    return master->CloneSkeleton();
}

} // namespace zo

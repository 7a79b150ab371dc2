/*
 * Runs four console commands that save the scene, optimise its static nodes, print a node file's
 * tree and show or hide nodes by name. Each body pops its arguments from the script stack and
 * reports its outcome as text, since it returns no value to the script. Three of them need a
 * current scene and stop with a message when there is none; the hierarchy command loads its own
 * tree from a file instead.
 */
#include "engine/console/zoSceneCommands.h"

#include "base/xPath.h"
#include "base/xStr.h"
#include "engine/frame/zoProgram.h"
#include "engine/scene/zoNode.h"
#include "engine/scene/zoNodeEnumerators.h"
#include "engine/scene/zoScene.h"
#include "engine/scene/zoSceneFile.h"
#include "script/console/zoCommands.h"
#include "script/console/zoConsolePrint.h"
#include "script/console/zoEnvironment.h"

#include <string>

namespace zo {

namespace {

void LogWithTime(const char16_t* text)
{
    if (Program* program = GetProgram())
        program->Log(text, true);
}

void SaveScene(x::script::Stack&)
{
    Scene* scene = Scene::current.GetPtr();
    if (!scene) {
        ConsolePrint(u"^1Couldn't save scene.No scene");
        return;
    }
    const Environment* environment = GetEnvironment();
    // A missing environment, a missing variable and a variable set to false all count as "no
    // internal data", and nothing is written.
    if (!environment || !environment->Bool(u"scene:SaveInternalData").value_or(false)) {
        ConsolePrint(u"^1Couldn't save scene.Scene loaded witout Interanl data");
        return;
    }
    ConsolePrint(u"Saving scene...");
    SaveSceneFile(scene);
    ConsolePrint(u"^2Saving scene completed");
}

void OptimizeStaticNodes(x::script::Stack&)
{
    Scene* scene = Scene::current.GetPtr();
    if (!scene) {
        ConsolePrint(u"Couldn't optimize. No scene");
        return;
    }
    // Progress goes to the program's log here, while the refusal above goes to the console.
    LogWithTime(u"Optimizing static Mesh...\n");
    scene->MoveStaticSubtrees();
    LogWithTime(u"Static Mesh optimized\n");
}

void PrintHierarchy(x::script::Stack& stack)
{
    const std::u16string file = PopString(stack);
    // The handle holds the loaded tree until printing is done; the tree is not added to the
    // current scene.
    x::H<Node> node = LoadNodeFile(file.c_str());
    ConsolePrint(file + u" hierachy");
    PrintNodeTree(node.GetPtr(), 0);
    ConsolePrint(u"^2Succeeded.");
}

void ChangeNodeVisibilityByPattern(x::script::Stack& stack)
{
    // Arguments come off the stack last first, so the flag is popped before the pattern although
    // the signature names the string first.
    const bool visible = PopBool(stack);
    const std::u16string pattern = PopString(stack);
    Scene* scene = Scene::current.GetPtr();
    if (!scene) {
        ConsolePrint(u"^1Couldn't change visibility. No scene");
        return;
    }
    ConsolePrint(u"^2Start changing visibility nodes...");
    // Enumerating only gathers the matching nodes; the flag is set in a second pass, and the count
    // printed below is the number gathered, including nodes that already had that visibility.
    NodeByMaxNameEnumerator matching(pattern);
    scene->Enumerate(&matching);
    for (const x::H<Node>& node : matching.nodes)
        node->visible = visible;
    ConsolePrint(u"^2" + x::ToWide(std::to_string(matching.nodes.size()).c_str()) + u" nodes processed.");
}

} // namespace

void PrintNodeTree(Node* node, int depth)
{
    if (!node)
        return;
    // A negative depth counts as 0, which keeps the cast to size_t from giving a huge length.
    // Depth 2 gives four blanks.
    ConsolePrint(std::u16string(static_cast<size_t>(depth > 0 ? depth : 0) * 2, u' ') + x::file::GetFileName(node->name));
    for (size_t i = 0; i < node->GetChildren().size(); ++i) {
        // The handle keeps the child alive through its own recursive call.
        x::H<Node> child = node->GetChildren()[i];
        PrintNodeTree(child.GetPtr(), depth + 1);
    }
}

void InstallSceneCommands()
{
    // Each signature lists the parameters in script order; its body must pop the same types in
    // reverse, so change the two together.
    SetCommandBody(u"void scene:Save();", &SaveScene);
    SetCommandBody(u"void scene:OptimizeStaticNodes();", &OptimizeStaticNodes);
    SetCommandBody(u"void misc:PrintHierarchy(string);", &PrintHierarchy);
    SetCommandBody(u"void scene:ChangeNodeVisibilityByPattern(string, bool);", &ChangeNodeVisibilityByPattern);
}

} // namespace zo

/*
 * Splits the current scene's mesh nodes by a given size, picking them by type or by name pattern.
 * Both commands pop their arguments, fetch the root and hand SplitAll a different enumerator, so
 * only the choice of nodes differs between them.
 */
#include "engine/console/zoSplitCommands.h"

#include "engine/scene/zoMeshNode.h"
#include "engine/scene/zoNodeEnumerators.h"
#include "engine/scene/zoScene.h"
#include "script/console/zoCommands.h"
#include "script/console/zoConsolePrint.h"

#include <string>

namespace zo {

namespace {

// Null when there is no scene and also when the scene has no root; the commands report both as "No
// scene".
Node* CurrentRoot() { return Scene::current ? Scene::current->GetRoot() : nullptr; }

// E must be accepted by Node::Enumerate and must leave its finds in a member called nodes.
template <class E>
void SplitAll(Node* root, E& enumerator, int32_t size)
{
    ConsolePrint(u"^2Start splitting nodes...");
    // Holds the root for the whole run while the tree below it changes.
    x::H<Node> keep(root);
    root->Enumerate(&enumerator);
    // Collected first: splitting adds sibling nodes to the tree.
    for (const x::H<Node>& node : enumerator.nodes)
        SplitMeshNode(node.GetPtr(), size);
    ConsolePrint(u"^2Finish splitting nodes.");
}

void SplitNodes(x::script::Stack& stack)
{
    // The size is the last argument, so it is popped first.
    const int32_t size = PopInt(stack);
    const std::u16string type = PopString(stack);
    Node* root = CurrentRoot();
    if (!root) {
        ConsolePrint(u"^1Couldn't split nodes.No scene");
        return;
    }
    NodeByTypeEnumerator byType(type);
    SplitAll(root, byType, size);
}

void SplitNodesByPattern(x::script::Stack& stack)
{
    const int32_t size = PopInt(stack);
    const std::u16string pattern = PopString(stack);
    Node* root = CurrentRoot();
    if (!root) {
        ConsolePrint(u"^1Couldn't split nodes.No scene");
        return;
    }
    NodeByMaxNameEnumerator byName(pattern);
    SplitAll(root, byName, size);
}

} // namespace

void InstallSplitCommands()
{
    SetCommandBody(u"void scene:SplitNodes( string, int);", &SplitNodes);
    SetCommandBody(u"void scene:SplitNodesByPattern( string, int);", &SplitNodesByPattern);
}

} // namespace zo

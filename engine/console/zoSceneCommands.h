#pragma once

namespace zo {

class Node;

// Puts the bodies of the scene commands that work on the current scene or on scene
// files into the command table (InstallEngineCommands calls it).
void InstallSceneCommands();

// The node's name without its path, two blanks a level deep, then its children in order
// one level deeper; nothing for no node.
void PrintNodeTree(Node* node, int depth);

} // namespace zo

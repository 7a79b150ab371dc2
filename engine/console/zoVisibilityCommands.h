#pragma once

namespace zo {

// Puts the bodies of "scene:BuildPVSBySpline", "scene:BuildPVSByListNode" and
// "scene:BuildKDTrees" into the command table; all three work on the current scene.
void InstallVisibilityCommands();

} // namespace zo

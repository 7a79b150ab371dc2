#pragma once

namespace zo {

// Puts the bodies of "scene:SplitNodes" and "scene:SplitNodesByPattern" into the command
// table; both work on the current scene's root tree.
void InstallSplitCommands();

} // namespace zo

#pragma once

namespace zo {

// The bodies of "camera:Bind", "camera:Unbind", "camera:SetPlaybackSpeed" and
// "camera:SetTimePhase", on the process's fly-around camera; "camera:Bind" searches the
// current scene's root tree.
void InstallCameraCommands();

} // namespace zo

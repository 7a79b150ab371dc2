#pragma once

namespace zo {

// Every render target of the resource registry, in its order, as a 100 by 100 quad of the
// virtual screen, five a row at a pitch of 110.
void DrawRenderTargetThumbnails();

} // namespace zo

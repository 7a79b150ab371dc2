#pragma once
#include <string>

// Setting up the OpenGL contexts the backend draws with, through SDL.
namespace pf::gl {

// Asks for an OpenGL 4.5 core, double-buffered context for the windows made next.
void SetContextAttributes();

// Mesa's driver is unloaded when SDL closes the display, and what it still holds then
// loses its last reference. It stays mapped to the end of the process instead.
void KeepDriverLoaded();

// A software driver frees the memory of each frame's binned triangles and allocates it
// again for the next; when that memory sits at the top of the heap, the C library gives
// it back to the system at every free, and the next frame faults every page in again,
// which made drawing several times slower. The heap keeps what it frees instead.
void KeepFreedMemory();

// Opens a context on a hidden window long enough to read the renderer's name (when
// asked for); false when no context opens.
bool ProbeContext(std::string* renderer);

} // namespace pf::gl

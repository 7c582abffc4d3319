#include <windows.h>

#include "platform/library_search.hpp"

namespace zelto::platform {

void restrict_library_search() {
  // The libraries the executable imports are all known to the system and
  // come from the system folder whatever this says; it covers what is loaded
  // later (Direct3D, the shader compiler, the toolkit's own loads) and their
  // dependencies. Each of the launcher's own loads also names the system
  // folder, should this ever fail.
  (void)::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace zelto::platform

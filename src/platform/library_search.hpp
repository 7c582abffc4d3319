#pragma once

namespace zelto::platform {

// Lets the process load libraries from the system folder only, never from
// the launcher's own folder (typically Downloads, where any web page can
// drop a file) or the current folder. Called first thing in main, before
// anything loads a library at run time. Nothing to do on POSIX, where the
// dynamic loader never searches the program's folder unasked.
void restrict_library_search();

}  // namespace zelto::platform

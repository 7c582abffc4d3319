#pragma once

namespace zelto {

// Force-ends every running "zelto.exe". True when a process was ended (the
// tool's exit code 0); false when none ran or the tool could not say. What
// the tool prints is ignored: a program that is still running shows up later,
// when its file cannot be moved.
bool stop_running_program();

}  // namespace zelto

#pragma once

namespace zelto {

// Force-ends every running "zelto.exe" and gives the system a moment to
// release its file. Whatever happens is ignored: a program that is still
// running shows up later, when its file cannot be replaced.
void stop_running_program();

}  // namespace zelto

// Stands in for a tool the launcher runs (the tests put it in the system
// folder as "taskkill") and holds the update at that point until the test
// lets it go: it creates the file "reached" in the folder that
// ZELTO_PAUSE_DIR names, waits until a file "go" appears there (two minutes
// at most, so a test that fails never leaves it waiting), and ends with 0.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

int main() {
  const char* folder = std::getenv("ZELTO_PAUSE_DIR");
  if (folder == nullptr) return 2;
  const std::filesystem::path dir(folder);
  std::ofstream(dir / "reached") << "reached\n";
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  std::error_code error;
  while (!std::filesystem::exists(dir / "go", error)) {
    if (std::chrono::steady_clock::now() > give_up) return 3;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

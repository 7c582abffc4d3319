/*
 * Implements the fake window host and the headless frame loop used by interface tests. FakeHost
 * records texture uploads and keeps the list of live handles. HeadlessGui owns one ImGui context
 * and drives each frame through ShellApp::before_frame and run_frame, building the font atlas in
 * memory whenever it is not built. The input helpers set ImGui's mouse state or queue key presses,
 * then run enough frames for the application to see them.
 */
#include "support/headless_gui.hpp"

#include <algorithm>

namespace zelto::testing {

std::optional<void*> FakeHost::create_texture(const RgbaImage& image) {
  // With refuse_textures set, the upload fails and nothing is recorded.
  if (refuse_textures) return std::nullopt;
  uploaded.push_back(image);
  // Any distinct non-null value will do: nothing is drawn.
  void* handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1000 + uploaded.size()));
  live_textures.push_back(handle);
  return handle;
}

void FakeHost::destroy_texture(void* texture) {
  // Every equal handle is removed; destroying a handle that is not live changes nothing.
  live_textures.erase(std::remove(live_textures.begin(), live_textures.end(), texture),
                      live_textures.end());
}

HeadlessGui::HeadlessGui(ImVec2 display_size) {
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // With no ini or log file, tests write nothing to disk and carry no window layout between runs.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = display_size;
  io.DeltaTime = 1.0f / 60.0f;
}

HeadlessGui::~HeadlessGui() {
  ImGui::DestroyContext(context_);
}

void HeadlessGui::frame(ShellApp& app) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // before_frame returning true counts as one font rebuild.
  if (app.before_frame(host)) ++host.font_rebuilds;
  // NewFrame needs a built atlas. Asking for its RGBA data builds it in memory, and the pixels go
  // nowhere.
  if (!io.Fonts->IsBuilt()) {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  }
  ImGui::NewFrame();
  app.run_frame(host);
  ImGui::Render();
}

void HeadlessGui::press_key(ShellApp& app, Key key, bool shift) {
  KeyPress press;
  press.key = key;
  press.shift = shift;
  host.keys.push(press);
  frame(app);
  // A second frame lets the press be taken and its effect be drawn before the test reads the draw
  // data.
  frame(app);
}

void HeadlessGui::type(ShellApp& app, const std::vector<KeyPress>& presses) {
  for (const KeyPress& press : presses) host.keys.push(press);
  // One frame per press at most; a bound, should the window stop taking them.
  for (std::size_t i = 0; i <= presses.size() && !host.keys.empty(); ++i) frame(app);
}

void HeadlessGui::hover(ShellApp& app, ImVec2 pos) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = pos;
  io.MouseDown[0] = false;
  frame(app);
}

// The hover frame comes first so the item under the pointer is hovered before the button goes
// down, then the press and release frames complete the click.
void HeadlessGui::click(ShellApp& app, ImVec2 pos) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = pos;
  io.MouseDown[0] = false;
  frame(app);
  io.MouseDown[0] = true;
  frame(app);
  io.MouseDown[0] = false;
  frame(app);
}

}  // namespace zelto::testing

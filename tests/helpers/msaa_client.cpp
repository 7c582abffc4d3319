// A small MSAA client, as a screen reader is one: reads the launcher's window
// through AccessibleObjectFromWindow and listens to its WinEvents with an
// out-of-context hook. Run under Wine by the accessibility tests, which send
// it one command a line on standard input and read its answers, one a line:
//
//   attach TITLE   the window's client object; "attached" or "error ..."
//   tree           "count N", then per child (1..N) "child ID role=R state=S
//                  name=... value=... description=... location=X,Y,W,H", "end"
//   focus          "focus ID" (empty when none)
//   press ID       accDoDefaultAction: "press ID hr=0x..."
//   action ID      accDefaultAction: "action ID hr=0x... name=..."
//   hit X Y        accHitTest at a client-area point: "hit ID"
//   parent         "parent hr=0x... role=R"
//   probe          after the window closed: "probe count=0x... name=0x...
//                  press=0x... focus=0x..." (each call's HRESULT)
//
// Every WinEvent of the window's client area is printed as it arrives:
// "event NAME child=ID role=R state=S name=... value=... focus=ID", the
// element read when the event is handled. Texts are UTF-8, line feeds as \n.
#include <oleacc.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

IAccessible* client = nullptr;
HWND window = nullptr;
DWORD main_thread = 0;

std::string utf8(const wchar_t* text, int length = -1) {
  if (!text) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  if (length == -1 && !out.empty()) out.pop_back();
  std::string escaped;
  for (char c : out) {
    if (c == '\n')
      escaped += "\\n";
    else
      escaped += c;
  }
  return escaped;
}

std::wstring wide(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
  out.pop_back();
  return out;
}

void say(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string hex(long value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%lx", static_cast<unsigned long>(value));
  return text;
}

VARIANT child_id(long id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

template <typename Getter>
std::string text(Getter get) {
  BSTR value = nullptr;
  const HRESULT hr = get(&value);
  std::string out =
      SUCCEEDED(hr) && value ? utf8(value, static_cast<int>(SysStringLen(value))) : "";
  if (value) SysFreeString(value);
  return out;
}

long long_of(const VARIANT& v) {
  return v.vt == VT_I4 ? v.lVal : -1;
}

std::string element(long id) {
  VARIANT child = child_id(id);
  VARIANT role, state;
  VariantInit(&role);
  VariantInit(&state);
  client->get_accRole(child, &role);
  client->get_accState(child, &state);
  std::string line = "role=" + hex(long_of(role)) + " state=" + hex(long_of(state));
  line += " name=" + text([&](BSTR* out) { return client->get_accName(child, out); });
  line += " value=" + text([&](BSTR* out) { return client->get_accValue(child, out); });
  line += " description=" + text([&](BSTR* out) { return client->get_accDescription(child, out); });
  long x = 0, y = 0, w = 0, h = 0;
  client->accLocation(&x, &y, &w, &h, child);
  line += " location=" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) +
          "," + std::to_string(h);
  return line;
}

std::string focus_text() {
  VARIANT focus;
  VariantInit(&focus);
  const HRESULT hr = client->get_accFocus(&focus);
  std::string out = hr == S_OK && focus.vt == VT_I4 ? std::to_string(focus.lVal) : "";
  VariantClear(&focus);
  return out;
}

const char* event_name(DWORD event) {
  switch (event) {
    case EVENT_OBJECT_FOCUS:
      return "focus";
    case EVENT_OBJECT_NAMECHANGE:
      return "name";
    case EVENT_OBJECT_VALUECHANGE:
      return "value";
    case EVENT_OBJECT_STATECHANGE:
      return "state";
    case EVENT_OBJECT_REORDER:
      return "reorder";
    case EVENT_SYSTEM_ALERT:
      return "alert";
    default:
      return nullptr;
  }
}

void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND from, LONG object, LONG child, DWORD,
                       DWORD) {
  if (from != window || object != OBJID_CLIENT || !client) return;
  const char* name = event_name(event);
  if (!name) return;
  say(std::string("event ") + name + " child=" + std::to_string(child) + " " + element(child) +
      " focus=" + focus_text());
}

void run(const std::string& line) {
  const std::size_t space = line.find(' ');
  const std::string command = line.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  if (command == "attach") {
    window = FindWindowW(nullptr, wide(rest).c_str());
    if (!window) return say("error no window");
    const HRESULT hr =
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                   reinterpret_cast<void**>(&client));
    if (FAILED(hr) || !client) return say("error " + hex(hr));
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (!SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, on_event, process, 0,
                         WINEVENT_OUTOFCONTEXT))
      return say("error no hook");
    return say("attached");
  }
  if (!client) return say("error not attached");
  if (command == "tree") {
    long count = 0;
    const HRESULT hr = client->get_accChildCount(&count);
    say("count " + std::to_string(count) + " hr=" + hex(hr));
    say("self " + element(CHILDID_SELF));
    for (long id = 1; id <= count; ++id) say("child " + std::to_string(id) + " " + element(id));
    return say("end");
  }
  if (command == "focus") return say("focus " + focus_text());
  if (command == "press") {
    const long id = std::stol(rest);
    return say("press " + rest + " hr=" + hex(client->accDoDefaultAction(child_id(id))));
  }
  if (command == "action") {
    const long id = std::stol(rest);
    BSTR action = nullptr;
    const HRESULT hr = client->get_accDefaultAction(child_id(id), &action);
    std::string name = action ? utf8(action, static_cast<int>(SysStringLen(action))) : "";
    if (action) SysFreeString(action);
    return say("action " + rest + " hr=" + hex(hr) + " name=" + name);
  }
  if (command == "hit") {
    POINT point{};
    std::sscanf(rest.c_str(), "%ld %ld", &point.x, &point.y);
    ClientToScreen(window, &point);
    VARIANT hit;
    VariantInit(&hit);
    const HRESULT hr = client->accHitTest(point.x, point.y, &hit);
    return say("hit " + (hr == S_OK ? std::to_string(long_of(hit)) : "") + " hr=" + hex(hr));
  }
  if (command == "parent") {
    IDispatch* parent = nullptr;
    const HRESULT hr = client->get_accParent(&parent);
    long role = -1;
    IAccessible* accessible = nullptr;
    HRESULT query = E_POINTER;
    HRESULT role_hr = E_POINTER;
    if (parent)
      query = parent->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&accessible));
    if (SUCCEEDED(query) && accessible) {
      VARIANT r;
      VariantInit(&r);
      role_hr = accessible->get_accRole(child_id(CHILDID_SELF), &r);
      role = long_of(r);
      accessible->Release();
    }
    if (parent) parent->Release();
    return say("parent hr=" + hex(hr) + " query=" + hex(query) + " role_hr=" + hex(role_hr) +
               " role=" + hex(role));
  }
  if (command == "probe") {
    long count = 0;
    const HRESULT count_hr = client->get_accChildCount(&count);
    BSTR name = nullptr;
    const HRESULT name_hr = client->get_accName(child_id(1), &name);
    if (name) SysFreeString(name);
    const HRESULT press_hr = client->accDoDefaultAction(child_id(1));
    VARIANT focus;
    VariantInit(&focus);
    const HRESULT focus_hr = client->get_accFocus(&focus);
    return say("probe count=" + hex(count_hr) + " name=" + hex(name_hr) +
               " press=" + hex(press_hr) + " focus=" + hex(focus_hr));
  }
  say("error unknown command");
}

}  // namespace

int main() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  main_thread = GetCurrentThreadId();
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue, before the reader posts to it
  std::thread reader([] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      PostThreadMessageW(main_thread, WM_APP, 0, reinterpret_cast<LPARAM>(new std::string(line)));
    }
    PostThreadMessageW(main_thread, WM_QUIT, 0, 0);
  });
  reader.detach();
  say("ready");
  // Hook callbacks and COM's calls arrive through this loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_APP && msg.hwnd == nullptr) {
      auto* line = reinterpret_cast<std::string*>(msg.lParam);
      run(*line);
      delete line;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  std::fflush(stdout);
  // The launcher may be gone: ending here releases nothing remote.
  ExitProcess(0);
}

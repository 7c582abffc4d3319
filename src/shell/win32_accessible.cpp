/*
 * Exposes the window's client area to accessibility clients through a hand-built IAccessible whose
 * children are the elements of the last drawn frame. WindowAccessibility::handle answers
 * WM_GETOBJECT by creating one ClientAccessible on the first request, after loading COM and the
 * accessibility library from the system folder and initialising COM on the window's thread. The
 * application hands over a frame with show; frame_drawn then makes its elements current and raises
 * its WinEvents. A client pressing a button queues that element's key for take_press and wakes the
 * window. disconnect detaches and releases the object, and the destructor runs it.
 */
#include "shell/win32_accessible.hpp"

#include <oleacc.h>
#include <windows.h>

#include <cmath>
#include <string>
#include <utility>

#include "platform/win32/wide_text.hpp"

namespace zelto::win32 {

namespace {

// COM and the accessibility library, loaded from the system folder the first
// time a client asks for the window's contents. The start that only starts
// the program, and a window no client reads, load neither.
struct OleLibraries {
  // Each pointer stays null unless its library loaded and exported the name; complete requires all
  // six.
  HRESULT(WINAPI* co_initialize_ex)(LPVOID, DWORD) = nullptr;
  void(WINAPI* co_uninitialize)() = nullptr;
  HRESULT(WINAPI* co_disconnect_object)(LPUNKNOWN, DWORD) = nullptr;
  BSTR(WINAPI* sys_alloc_string_len)(const OLECHAR*, UINT) = nullptr;
  LRESULT(WINAPI* lresult_from_object)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
  HRESULT(WINAPI* create_std_accessible_object)(HWND, LONG, REFIID, void**) = nullptr;

  bool complete() const {
    return co_initialize_ex && co_uninitialize && co_disconnect_object && sys_alloc_string_len &&
           lresult_from_object && create_std_accessible_object;
  }
};

// A library that failed to load leaves the pointer null, which complete then reports.
template <typename Function>
void load(HMODULE module, const char* name, Function& function) {
  if (module)
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const OleLibraries* ole_libraries() {
  // The function-local static loads the libraries once, on the first call, and every later call
  // reuses the result.
  static const OleLibraries libraries = [] {
    OleLibraries found;
    HMODULE ole32 = LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    HMODULE oleaut32 = LoadLibraryExW(L"oleaut32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    HMODULE oleacc = LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    load(ole32, "CoInitializeEx", found.co_initialize_ex);
    load(ole32, "CoUninitialize", found.co_uninitialize);
    load(ole32, "CoDisconnectObject", found.co_disconnect_object);
    load(oleaut32, "SysAllocStringLen", found.sys_alloc_string_len);
    load(oleacc, "LresultFromObject", found.lresult_from_object);
    load(oleacc, "CreateStdAccessibleObject", found.create_std_accessible_object);
    return found;
  }();
  // A partial set counts as none, so callers never reach a null pointer among these six.
  return libraries.complete() ? &libraries : nullptr;
}

LONG role_of(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::static_text:
      return ROLE_SYSTEM_STATICTEXT;
    case AccessibleRole::text:
      return ROLE_SYSTEM_TEXT;
    case AccessibleRole::progress_bar:
      return ROLE_SYSTEM_PROGRESSBAR;
    case AccessibleRole::push_button:
      return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::alert:
      return ROLE_SYSTEM_ALERT;
  }
  // Reached only for a value outside the named cases; it falls back to plain static text.
  return ROLE_SYSTEM_STATICTEXT;
}

DWORD win_event_of(AccessibleEvent event) {
  switch (event) {
    case AccessibleEvent::reorder:
      return EVENT_OBJECT_REORDER;
    case AccessibleEvent::state_change:
      return EVENT_OBJECT_STATECHANGE;
    case AccessibleEvent::name_change:
      return EVENT_OBJECT_NAMECHANGE;
    case AccessibleEvent::value_change:
      return EVENT_OBJECT_VALUECHANGE;
    case AccessibleEvent::focus:
      return EVENT_OBJECT_FOCUS;
    case AccessibleEvent::alert:
      return EVENT_SYSTEM_ALERT;
  }
  // Reached only for a value outside the named cases.
  return EVENT_OBJECT_REORDER;
}

// VariantInit without oleaut32, which is loaded only later.
void clear(VARIANT* variant) {
  // Only the type tag is set; callers fill vt and the value after their checks pass, so a failed
  // call leaves VT_EMPTY.
  variant->vt = VT_EMPTY;
}

// The name clients press buttons by.
constexpr wchar_t press_action[] = L"Nhấn";

}  // namespace

// The client area's IAccessible. Its children are simple elements, child ids
// 1..N in the order of the frame last drawn; CHILDID_SELF is the client area.
// Once disconnected every call fails with CO_E_OBJNOTCONNECTED (COM itself
// answers remote clients with RPC_E_DISCONNECTED).
class ClientAccessible final : public IAccessible {
 public:
  // The reference count starts at 1, the reference held by the owner's object_.
  explicit ClientAccessible(WindowAccessibility* owner, HWND window)
      : owner_(owner), window_(window) {}

  // Clients may still hold references after the owner is gone; clearing owner_ makes every method
  // that checks it fail instead of reaching freed memory.
  void detach() { owner_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    // IAccessible derives from IDispatch and IUnknown, so one pointer serves all three interfaces.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID_IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    // The destructor is private, so only the last Release frees the object.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: clients use the IAccessible methods themselves.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    // Zero type infos tells clients there is no type library, consistent with the E_NOTIMPL
    // answers below.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!owner_) return CO_E_OBJNOTCONNECTED;
    // The parent is the standard object for the whole window. ole_libraries cannot be null here,
    // because this object is created only after a complete load.
    return ole_libraries()->create_std_accessible_object(window_, OBJID_WINDOW, IID_IDispatch,
                                                         reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    if (!owner_) return CO_E_OBJNOTCONNECTED;
    *count = static_cast<long>(elements().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override {
    if (!dispatch) return E_POINTER;
    *dispatch = nullptr;
    // Returning S_FALSE with a null dispatch tells the client that the child is a simple element.
    const HRESULT checked = check(child);
    if (FAILED(checked)) return checked;
    // The children are simple elements, reached through this object.
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return text_of(child, name, [this](const AccessibleElement* e) {
      if (e) return platform::detail::widen(e->name);
      // The buffer holds one extra character for the terminator, and the resize drops it: a
      // 5-character title gets a 6-character buffer, GetWindowTextW returns 5, and the string ends
      // at 5.
      std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(window_)) + 1, L'\0');
      title.resize(static_cast<std::size_t>(
          GetWindowTextW(window_, title.data(), static_cast<int>(title.size()))));
      return title;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return text_of(child, value, [](const AccessibleElement* e) {
      return e ? platform::detail::widen(e->value) : std::wstring();
    });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return text_of(child, description, [](const AccessibleElement* e) {
      return e ? platform::detail::widen(e->description) : std::wstring();
    });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    clear(role);
    const HRESULT checked = check(child);
    if (FAILED(checked)) return checked;
    role->vt = VT_I4;
    const AccessibleElement* e = element(child);
    // The client area itself reports the client role.
    role->lVal = e ? role_of(e->role) : ROLE_SYSTEM_CLIENT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    clear(state);
    const HRESULT checked = check(child);
    if (FAILED(checked)) return checked;
    const bool window_focused = GetFocus() == window_;
    LONG bits = 0;
    if (const AccessibleElement* e = element(child)) {
      if (e->focusable) bits |= STATE_SYSTEM_FOCUSABLE;
      // An element is reported focused only while the window itself holds the keyboard focus.
      if (e->focused && window_focused) bits |= STATE_SYSTEM_FOCUSED;
      if (e->unavailable) bits |= STATE_SYSTEM_UNAVAILABLE;
      if (e->read_only) bits |= STATE_SYSTEM_READONLY;
    } else {
      // The client area itself is always focusable, and it is focused whenever the window is.
      bits = STATE_SYSTEM_FOCUSABLE | (window_focused ? STATE_SYSTEM_FOCUSED : 0);
    }
    state->vt = VT_I4;
    state->lVal = bits;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return text_of(child, help, [](const AccessibleElement*) { return std::wstring(); });
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    if (!owner_) return CO_E_OBJNOTCONNECTED;
    // No element has a help topic.
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return text_of(child, shortcut, [](const AccessibleElement*) { return std::wstring(); });
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    clear(focus);
    if (!owner_) return CO_E_OBJNOTCONNECTED;
    // Only while the window has the keyboard focus does an element have it.
    if (GetFocus() != window_) return S_FALSE;
    const std::vector<AccessibleElement>& all = elements();
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].focused) {
        focus->vt = VT_I4;
        // Child ids are indices plus one, so the third element answers 3.
        focus->lVal = static_cast<LONG>(i) + 1;
        return S_OK;
      }
    }
    focus->vt = VT_I4;
    // The window has focus but no element does, so the client area itself reports it.
    focus->lVal = CHILDID_SELF;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (!selection) return E_POINTER;
    clear(selection);
    if (!owner_) return CO_E_OBJNOTCONNECTED;
    return S_FALSE;  // nothing here is selectable
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!action) return E_POINTER;
    *action = nullptr;
    const HRESULT checked = check(child);
    if (FAILED(checked)) return checked;
    const AccessibleElement* e = element(child);
    // Only push buttons have a default action, the press action text.
    if (!e || e->role != AccessibleRole::push_button) return DISP_E_MEMBERNOTFOUND;
    return allocate(press_action, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT child) override {
    const HRESULT checked = check(child);
    if (FAILED(checked)) return checked;
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    const HRESULT checked = check(child);
    if (FAILED(checked)) return checked;
    RECT client{};
    // Element rectangles are rounded outward: left 10.4 and right 20.2 become 10 and 21, a width
    // of 11.
    if (const AccessibleElement* e = element(child)) {
      // The frame is drawn in the client area's own pixels, at whatever DPI.
      client = RECT{static_cast<LONG>(std::floor(e->rect.left)),
                    static_cast<LONG>(std::floor(e->rect.top)),
                    static_cast<LONG>(std::ceil(e->rect.right)),
                    static_cast<LONG>(std::ceil(e->rect.bottom))};
    } else if (!GetClientRect(window_, &client)) {
      // A failed GetClientRect is reported as the Win32 error turned into an HRESULT.
      return HRESULT_FROM_WIN32(GetLastError());
    }
    // The top-left corner is moved from client to screen coordinates, while width and height are
    // kept from the client rectangle.
    POINT origin{client.left, client.top};
    if (!ClientToScreen(window_, &origin)) return E_FAIL;
    *left = origin.x;
    *top = origin.y;
    *width = client.right - client.left;
    *height = client.bottom - client.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    clear(end);
    const HRESULT checked = check(start);
    if (FAILED(checked)) return checked;
    const long count = static_cast<long>(elements().size());
    // check has already confirmed a VT_I4 id, so lVal is meaningful here.
    const long from = start.lVal;
    long to = 0;
    switch (direction) {
      case NAVDIR_FIRSTCHILD:
        // Only the client area has children. With no elements, the last child is 0, and the range
        // test below answers S_FALSE.
        to = from == CHILDID_SELF ? 1 : 0;
        break;
      case NAVDIR_LASTCHILD:
        to = from == CHILDID_SELF ? count : 0;
        break;
      case NAVDIR_NEXT:
        // No wrap-around: with 4 elements, next from 4 gives 0 and thus S_FALSE.
        to = from != CHILDID_SELF && from < count ? from + 1 : 0;
        break;
      case NAVDIR_PREVIOUS:
        to = from != CHILDID_SELF && from > 1 ? from - 1 : 0;
        break;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
    if (to < 1 || to > count) return S_FALSE;
    end->vt = VT_I4;
    end->lVal = to;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
    if (!hit) return E_POINTER;
    clear(hit);
    if (!owner_) return CO_E_OBJNOTCONNECTED;
    POINT point{x, y};
    RECT client{};
    // The screen point is converted to client coordinates, the space element rectangles are stored
    // in.
    if (!ScreenToClient(window_, &point) || !GetClientRect(window_, &client)) return E_FAIL;
    if (!PtInRect(&client, point)) return S_FALSE;
    // The smallest element under the point: texts lie inside no other, but
    // the smallest is the one a user points at in any case.
    const std::vector<AccessibleElement>& all = elements();
    long found = CHILDID_SELF;
    float found_area = 0.0f;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const AccessibleRect& r = all[i].rect;
      // The pixel's centre is tested: screen pixel (3, 7) is tested at (3.5, 7.5).
      const float px = static_cast<float>(point.x) + 0.5f;
      const float py = static_cast<float>(point.y) + 0.5f;
      // A later element replaces the current pick only if its area is strictly smaller, so of two
      // equal elements the earlier one wins.
      if (r.contains(px, py) && (found == CHILDID_SELF || r.area() < found_area)) {
        found = static_cast<long>(i) + 1;
        found_area = r.area();
      }
    }
    hit->vt = VT_I4;
    hit->lVal = found;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    const HRESULT checked = check(child);
    if (FAILED(checked)) return checked;
    const AccessibleElement* e = element(child);
    if (!e || e->role != AccessibleRole::push_button) return DISP_E_MEMBERNOTFOUND;
    // A disabled button cannot be pressed, as it cannot be clicked.
    if (e->unavailable) return E_FAIL;
    // owner_ is non-null because check passed. The key is queued for take_press, and wake_ lets
    // the window loop run so the press is handled.
    owner_->presses_.push_back(e->key);
    if (owner_->wake_) owner_->wake_();
    return S_OK;
  }
  // Names and values are read-only to clients.
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // Private, so that nothing but Release can delete the object.
  ~ClientAccessible() = default;

  // Valid only while owner_ is set; every caller checks it first through check or directly.
  const std::vector<AccessibleElement>& elements() const { return owner_->shown_; }

  // CO_E_OBJNOTCONNECTED once disconnected, E_INVALIDARG for a child that
  // is not CHILDID_SELF or one of 1..N.
  HRESULT check(const VARIANT& child) const {
    if (!owner_) return CO_E_OBJNOTCONNECTED;
    // Only 32-bit integer child ids are accepted.
    if (child.vt != VT_I4) return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF) return S_OK;
    if (child.lVal < 1 || child.lVal > static_cast<LONG>(elements().size())) return E_INVALIDARG;
    return S_OK;
  }
  // The element of a checked child; null for CHILDID_SELF.
  const AccessibleElement* element(const VARIANT& child) const {
    if (child.lVal == CHILDID_SELF) return nullptr;
    // Converts the 1-based child id into a vector index.
    return &elements()[static_cast<std::size_t>(child.lVal) - 1];
  }

  static HRESULT allocate(const std::wstring& text, BSTR* out) {
    *out = ole_libraries()->sys_alloc_string_len(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  // An empty text is no text: S_FALSE and a null string.
  template <typename Text>
  HRESULT text_of(const VARIANT& child, BSTR* out, Text text) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const HRESULT checked = check(child);
    if (FAILED(checked)) return checked;
    const std::wstring value = text(element(child));
    // An empty text gives S_FALSE with a null string, not an empty one.
    if (value.empty()) return S_FALSE;
    return allocate(value, out);
  }

  LONG references_ = 1;
  WindowAccessibility* owner_;
  HWND window_;
};

// wake is called after a client presses a button, so the window draws a frame that takes the
// press.
WindowAccessibility::WindowAccessibility(HWND window, std::function<void()> wake)
    : window_(window), wake_(std::move(wake)) {}

WindowAccessibility::~WindowAccessibility() {
  // Disconnecting here makes clients that still hold the object fail cleanly once this owner is
  // gone.
  disconnect();
}

// Only an answered WM_GETOBJECT returns a value. Focus messages are only recorded, and every
// message other than an answered WM_GETOBJECT returns nullopt to the caller.
std::optional<LRESULT> WindowAccessibility::handle(UINT message, WPARAM w_param, LPARAM l_param) {
  switch (message) {
    case WM_GETOBJECT:
      return answer(w_param, l_param);
    case WM_SETFOCUS:
      focus_changed(true);
      break;
    case WM_KILLFOCUS:
      focus_changed(false);
      break;
    default:
      break;
  }
  return std::nullopt;
}

std::optional<LRESULT> WindowAccessibility::answer(WPARAM w_param, LPARAM l_param) {
  // Only the client area's object is answered; any other object id, and every request after
  // disconnect, is left to the caller.
  if (disconnected_ || static_cast<LONG>(l_param) != OBJID_CLIENT) return std::nullopt;
  const OleLibraries* ole = ole_libraries();
  if (!ole) return std::nullopt;
  if (!object_) {
    // The object is marshalled to the client's process: COM on this thread,
    // a single-threaded apartment, as the window's calls all arrive here.
    const HRESULT initialised = ole->co_initialize_ex(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE counts as success and is balanced by disconnect. RPC_E_CHANGED_MODE means COM is
    // already set up differently on this thread, so the object is still made but COM is not
    // uninitialised later.
    com_initialised_ = SUCCEEDED(initialised);
    if (FAILED(initialised) && initialised != RPC_E_CHANGED_MODE) return std::nullopt;
    // One object per window, reused for every later request.
    object_ = new ClientAccessible(this, window_);
  }
  // LresultFromObject takes its own reference for the client, so object_ keeps the constructor's
  // reference.
  return ole->lresult_from_object(IID_IAccessible, w_param, object_);
}

void WindowAccessibility::show(AccessibleFrame frame) {
  // A frame not yet drawn is replaced, so only the latest reaches clients.
  pending_ = std::move(frame);
}

void WindowAccessibility::frame_drawn() {
  // Runs after drawing so that clients see elements matching the pixels on screen. Without a
  // pending frame it returns early, and announce_focus_ then stays set.
  if (!pending_ || disconnected_) return;
  AccessibleFrame frame = std::move(*pending_);
  pending_.reset();
  // The elements are replaced before any event is raised, so a client querying in response already
  // reads the new frame.
  shown_ = std::move(frame.elements);
  const bool window_focused = GetFocus() == window_;
  bool focus_announced = false;
  for (const AccessibleChange& change : frame.changes) {
    // A window in the background has no focused element to announce.
    if (change.event == AccessibleEvent::focus) {
      if (!window_focused) continue;
      focus_announced = true;
    }
    // Reorder events refer to the client area, and every other event to its child id.
    NotifyWinEvent(win_event_of(change.event), window_, OBJID_CLIENT,
                   change.event == AccessibleEvent::reorder ? CHILDID_SELF : change.child);
  }
  // Gaining focus announces the focused element once, unless the frame's own changes already did.
  if (announce_focus_ && window_focused && !focus_announced) {
    for (std::size_t i = 0; i < shown_.size(); ++i)
      if (shown_[i].focused)
        NotifyWinEvent(EVENT_OBJECT_FOCUS, window_, OBJID_CLIENT, static_cast<LONG>(i) + 1);
  }
  // Cleared after the first frame drawn following a focus change, whether or not anything was
  // announced.
  announce_focus_ = false;
}

void WindowAccessibility::focus_changed(bool focused) {
  // Losing focus clears any announcement still waiting.
  announce_focus_ = focused;
}

std::optional<int> WindowAccessibility::take_press() {
  if (presses_.empty()) return std::nullopt;
  // Presses are handed back oldest first.
  const int key = presses_.front();
  presses_.pop_front();
  return key;
}

void WindowAccessibility::disconnect() {
  if (disconnected_) return;
  // Runs once; afterwards answer refuses requests and frame_drawn ignores frames.
  disconnected_ = true;
  // Presses not yet taken are dropped.
  presses_.clear();
  if (!object_) return;
  // ole is non-null here, since object_ exists only after a complete load.
  const OleLibraries* ole = ole_libraries();
  // Detaching first makes any call that still reaches the object fail.
  object_->detach();
  // Cuts the proxies of clients in other processes.
  ole->co_disconnect_object(object_, 0);
  // Drops the constructor's reference; the object lives on while local clients hold theirs.
  object_->Release();
  object_ = nullptr;
  // Undoes only an initialisation that this object's own answer performed.
  if (com_initialised_) ole->co_uninitialize();
  com_initialised_ = false;
}

}  // namespace zelto::win32

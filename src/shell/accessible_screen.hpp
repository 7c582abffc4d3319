#pragma once

#include <string>
#include <vector>

// What a drawn frame shows to assistive technology: one simple element per
// visible text, area and button, in reading order, and the changes since the
// frame before. The application computes both; a shell that has a platform
// accessibility interface exposes them, one without ignores them.
namespace zelto {

enum class AccessibleRole { static_text, text, progress_bar, push_button, alert };

// Client-area pixels, as the frame was drawn.
struct AccessibleRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  bool contains(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
  float area() const { return (right - left) * (bottom - top); }
  friend bool operator==(const AccessibleRect&, const AccessibleRect&) = default;
};

struct AccessibleElement {
  // Which element this is, the same from frame to frame (the application's
  // own numbering): positions change as elements come and go.
  int key = 0;
  AccessibleRole role = AccessibleRole::static_text;
  std::string name;
  std::string value;
  std::string description;
  bool focusable = false;
  bool focused = false;
  bool unavailable = false;
  bool read_only = false;
  AccessibleRect rect;
  friend bool operator==(const AccessibleElement&, const AccessibleElement&) = default;
};

enum class AccessibleEvent {
  reorder,       // elements came or went; `child` is 0, the whole client area
  state_change,  // enabled or disabled
  name_change,
  value_change,
  focus,
  alert,  // an error the user must hear at once
};

struct AccessibleChange {
  AccessibleEvent event = AccessibleEvent::reorder;
  // 1-based position in the new frame's elements; 0 for the client area.
  int child = 0;
  friend bool operator==(const AccessibleChange&, const AccessibleChange&) = default;
};

struct AccessibleFrame {
  std::vector<AccessibleElement> elements;
  std::vector<AccessibleChange> changes;
};

}  // namespace zelto

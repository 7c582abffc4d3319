/*
 * Builds the list of elements that assistive technology reads for one frame, from the same
 * ScreenState and item rectangles the frame was drawn with. It also compares two frames' lists to
 * produce the events to raise. Each element carries a fixed ScreenElement key, so
 * accessible_changes matches elements across frames by key. Events name an element by its 1-based
 * position in the new list. Elements are appended in screen order, and optional texts and buttons
 * are left out when the frame does not show them.
 */
#include "ui/screen_elements.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "ui/release_notes.hpp"
#include "ui/release_notes_view.hpp"
#include "ui/screen_model.hpp"

namespace zelto {

namespace {

// An item the frame did not place gets a default-constructed rectangle.
AccessibleRect rect_of(const std::optional<ItemRect>& item) {
  if (!item) return {};
  return AccessibleRect{item->min.x, item->min.y, item->max.x, item->max.y};
}

AccessibleElement text_element(ScreenElement key, std::string text,
                               const std::optional<ItemRect>& where) {
  AccessibleElement element;
  element.key = static_cast<int>(key);
  element.role = AccessibleRole::static_text;
  element.name = std::move(text);
  element.rect = rect_of(where);
  return element;
}

AccessibleElement button_element(ScreenElement key, std::string label, std::string hover_text,
                                 bool enabled, bool focused, const std::optional<ItemRect>& where) {
  AccessibleElement element;
  element.key = static_cast<int>(key);
  element.role = AccessibleRole::push_button;
  element.name = std::move(label);
  element.description = std::move(hover_text);
  // A disabled button cannot take the focus, as the keyboard passes over it.
  element.focusable = enabled;
  element.focused = enabled && focused;
  element.unavailable = !enabled;
  element.rect = rect_of(where);
  return element;
}

}  // namespace

std::string percent_text(float progress) {
  // NaN counts as 0 and the value is clamped first. For example, 0.456 gives 45.6, which rounds to
  // "46%", and 1.3 gives "100%".
  const float shown = std::clamp(std::isnan(progress) ? 0.0f : progress, 0.0f, 1.0f);
  return std::to_string(static_cast<int>(std::lround(shown * 100.0f))) + "%";
}

std::vector<AccessibleElement> screen_elements(const ScreenState& state, const ScreenItems& drawn) {
  // `state.release` and `state.notes_text` are dereferenced without a check, so the caller must
  // set both.
  const std::optional<GitHubRelease>& release = *state.release;
  std::vector<AccessibleElement> elements;

  // header_text decides which version lines exist. Each optional line gets an element only when
  // present, so the list's length and keys can differ between frames.
  const HeaderText header = header_text(state.program_installed, state.installed_version, release);
  elements.push_back(text_element(ScreenElement::title, header.title, drawn.title));
  if (header.latest_line)
    elements.push_back(
        text_element(ScreenElement::latest_version, *header.latest_line, drawn.latest_line));
  // The arrow between the two versions is decoration.
  if (header.current_version)
    elements.push_back(text_element(ScreenElement::current_version, *header.current_version,
                                    drawn.current_version));
  if (header.new_version)
    elements.push_back(
        text_element(ScreenElement::new_version, *header.new_version, drawn.new_version));

  elements.push_back(
      text_element(ScreenElement::notes_heading, notes_heading, drawn.notes.heading));
  if (release && !release->published_at.empty())
    elements.push_back(text_element(ScreenElement::release_date,
                                    release_date_text(release->published_at), drawn.notes.date));
  // The value is the whole notes text, so a reader can read all of it even though only the visible
  // rows are drawn.
  AccessibleElement notes;
  notes.key = static_cast<int>(ScreenElement::notes);
  notes.role = AccessibleRole::text;
  notes.name = notes_heading;
  notes.value = *state.notes_text;
  notes.read_only = true;
  notes.focusable = true;
  notes.focused = state.keyboard.focus() == FocusStop::notes;
  notes.rect = rect_of(drawn.notes.text);
  elements.push_back(std::move(notes));

  // status_block picks at most one of the progress block or the error, never both.
  switch (status_block(state.busy, state.error, state.status)) {
    case StatusBlock::progress: {
      // An empty status leaves only the progress bar.
      if (!state.status.empty())
        elements.push_back(text_element(ScreenElement::status, state.status, drawn.status_text));
      AccessibleElement bar;
      bar.key = static_cast<int>(ScreenElement::progress);
      bar.role = AccessibleRole::progress_bar;
      bar.value = percent_text(state.progress);
      bar.rect = rect_of(drawn.progress_bar);
      elements.push_back(std::move(bar));
      break;
    }
    case StatusBlock::error: {
      // An alert, so that a screen reader speaks it when it appears: readers
      // ignore alert events on plain texts.
      AccessibleElement error = text_element(ScreenElement::error, *state.error, drawn.error_text);
      error.role = AccessibleRole::alert;
      elements.push_back(std::move(error));
      break;
    }
    case StatusBlock::none:
      break;
  }

  // The launch button may be absent, but the update button is always listed, last.
  const ButtonRow row = button_row(state.program_installed, release, state.busy);
  if (row.show_launch)
    elements.push_back(button_element(
        ScreenElement::launch_button, "Launch Zelto", "Mở Zelto phiên bản hiện tại ngay",
        row.launch_enabled, state.keyboard.focus() == FocusStop::launch, drawn.launch_button));
  elements.push_back(button_element(
      ScreenElement::update_button, row.update_label, "Tải về và cài đặt phiên bản mới cho Zelto",
      row.update_enabled, state.keyboard.focus() == FocusStop::update, drawn.update_button));
  return elements;
}

std::vector<AccessibleChange> accessible_changes(const std::vector<AccessibleElement>& before,
                                                 const std::vector<AccessibleElement>& after) {
  std::vector<AccessibleChange> changes;
  auto keys_of = [](const std::vector<AccessibleElement>& elements) {
    std::vector<int> keys;
    for (const AccessibleElement& e : elements) keys.push_back(e.key);
    return keys;
  };
  // Any difference in the keys, or in their order, raises a single reorder with child 0 rather
  // than an element's position.
  if (keys_of(before) != keys_of(after)) changes.push_back({AccessibleEvent::reorder, 0});

  auto find = [](const std::vector<AccessibleElement>& elements,
                 int key) -> const AccessibleElement* {
    for (const AccessibleElement& e : elements)
      if (e.key == key) return &e;
    return nullptr;
  };
  std::vector<AccessibleChange> names, values, focus, alerts;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const AccessibleElement& now = after[i];
    // Positions are 1-based indices into `after`.
    const int child = static_cast<int>(i) + 1;
    const AccessibleElement* was = find(before, now.key);
    // An alert is raised when the error is new or its text has changed.
    if (now.role == AccessibleRole::alert && (!was || was->name != now.name))
      alerts.push_back({AccessibleEvent::alert, child});
    // The first frame, with `before` empty, raises no focus event.
    if (now.focused && (!was || !was->focused) && !before.empty())
      focus.push_back({AccessibleEvent::focus, child});
    // A newly added element gets no state, name or value event.
    if (!was) continue;
    // State changes go straight into `changes`, so they follow the reorder and come before the
    // grouped events.
    if (was->unavailable != now.unavailable || was->focusable != now.focusable)
      changes.push_back({AccessibleEvent::state_change, child});
    if (was->name != now.name) names.push_back({AccessibleEvent::name_change, child});
    if (was->value != now.value) values.push_back({AccessibleEvent::value_change, child});
  }
  // The final order is reorder, state changes, names, values, focus, then alerts.
  for (const auto* group : {&names, &values, &focus, &alerts})
    changes.insert(changes.end(), group->begin(), group->end());
  return changes;
}

}  // namespace zelto

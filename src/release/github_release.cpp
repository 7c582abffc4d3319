/*
 * Decodes a release JSON text into GitHubRelease from read_json's parser events. ReleaseReader
 * keeps a stack of Frames, one for each open release, asset list or asset. next_slot decides what
 * each arriving value stands for and which field it fills, key records the field an object key
 * names, and finish_record checks the required fields and appends each finished asset to the
 * release. Either record may come as an object or as an array of its values in declaration order.
 */
#include "release/github_release.hpp"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>

#include "common/json_reader.hpp"

namespace zelto {

namespace {

using json = nlohmann::json;

// The fields of both records, in declaration order within each record; the
// array form relies on that order.
enum class Field { tag_name, body, published_at, assets, name, size, browser_download_url };

// An index into these arrays is also the index into Frame::seen and, in array form, the element's
// position; release_fields' four entries set the size of seen.
constexpr std::array<Field, 4> release_fields = {Field::tag_name, Field::body, Field::published_at,
                                                 Field::assets};
constexpr std::array<Field, 3> asset_fields = {Field::name, Field::size,
                                               Field::browser_download_url};

const char* field_name(Field field) {
  switch (field) {
    case Field::tag_name:
      return "tag_name";
    case Field::body:
      return "body";
    case Field::published_at:
      return "published_at";
    case Field::assets:
      return "assets";
    case Field::name:
      return "name";
    case Field::size:
      return "size";
    case Field::browser_download_url:
      return "browser_download_url";
  }
  return "";
}

template <std::size_t N>
std::optional<std::size_t> field_index(const std::array<Field, N>& fields, std::string_view key) {
  for (std::size_t i = 0; i < N; ++i) {
    if (key == field_name(fields[i])) return i;
  }
  return std::nullopt;
}

// One open container whose contents the decoder is reading.
struct Frame {
  enum class Kind { release_object, release_array, asset_list, asset_object, asset_array };
  Kind kind;
  // Objects: the field the next value belongs to (absent: an unknown key).
  std::optional<Field> pending;
  // Which fields have been given (duplicates, required fields).
  std::array<bool, 4> seen = {false, false, false, false};
  // Arrays: how many elements have been read.
  std::size_t count = 0;
};

// Builds a GitHubRelease from parser events with a stack of open records.
// Values of unknown keys are passed over by counting nesting depth.
class ReleaseReader final : public JsonEventReader {
 public:
  GitHubRelease release;

  // Nulls, booleans, signed integers, floats and binary never fill a field: scalar lets them pass
  // where a value is being skipped and otherwise reports their kind.
  bool null() override { return scalar("null"); }
  bool boolean(bool value) override {
    return scalar(std::string("boolean `") + (value ? "true" : "false") + "`");
  }
  bool number_integer(number_integer_t value) override {
    return scalar("integer `" + std::to_string(value) + "`");
  }
  bool number_float(number_float_t, const string_t& text) override {
    return scalar("floating point `" + text + "`");
  }
  bool binary(binary_t&) override { return scalar("binary data"); }

  bool number_unsigned(number_unsigned_t value) override {
    // Only size takes an unsigned integer; anywhere else, a whole record included, it is a type
    // error.
    if (skip_depth_ > 0) return true;
    const auto slot = next_slot();
    if (!slot) return false;
    if (*slot == Slot::skipped) return true;
    if (*slot == Slot::field && current_field_ == Field::size) {
      asset_.size = value;
      return true;
    }
    return wrong_kind("integer `" + std::to_string(value) + "`");
  }

  bool string(string_t& value) override {
    if (skip_depth_ > 0) return true;
    const auto slot = next_slot();
    if (!slot) return false;
    if (*slot == Slot::skipped) return true;
    // Strings fill text fields only; one given where a size, the asset list or a whole record
    // belongs is a type error.
    if (*slot != Slot::field || current_field_ == Field::size || current_field_ == Field::assets) {
      return wrong_kind("string \"" + value + "\"");
    }
    text_field(current_field_) = std::move(value);
    return true;
  }

  bool start_object(std::size_t) override { return start_container(false); }
  bool start_array(std::size_t) override { return start_container(true); }

  bool end_object() override {
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    return finish_record();
  }

  bool end_array() override {
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    if (stack_.back().kind == Frame::Kind::asset_list) {
      stack_.pop_back();
      return true;
    }
    return finish_record();
  }

  bool key(string_t& name) override {
    if (skip_depth_ > 0) return true;
    Frame& frame = stack_.back();
    const auto index = frame.kind == Frame::Kind::release_object ? field_index(release_fields, name)
                                                                 : field_index(asset_fields, name);
    // Cleared before the lookup, so the value after an unknown key goes to Slot::skipped and not
    // to the previous key's field.
    frame.pending.reset();
    if (!index) return true;
    // A known field given twice fails, while unknown keys may repeat because they never set a
    // flag.
    if (frame.seen[*index]) return fail("duplicate field `" + name + "`");
    frame.seen[*index] = true;
    frame.pending = fields_of(frame)[*index];
    return true;
  }

 private:
  // Both records may be written as an object or as a list of their values.
  bool start_container(bool list) {
    if (skip_depth_ > 0) {
      ++skip_depth_;
      return true;
    }
    const auto slot = next_slot();
    if (!slot) return false;
    switch (*slot) {
      case Slot::skipped:
        // Depth 1 stands for the container just opened; its matching end brings the depth back to
        // 0.
        skip_depth_ = 1;
        return true;
      case Slot::release:
        return push(list ? Frame::Kind::release_array : Frame::Kind::release_object);
      case Slot::asset:
        // asset_ was moved into the release when the previous asset closed; each new asset starts
        // from empty fields.
        asset_ = {};
        return push(list ? Frame::Kind::asset_array : Frame::Kind::asset_object);
      case Slot::field:
        // Only the assets field takes a container, and only an array; an object there, or any
        // container in a text or size field, is a type error.
        if (list && current_field_ == Field::assets) return push(Frame::Kind::asset_list);
        break;
    }
    return wrong_kind(list ? "sequence" : "map");
  }

  // What the value arriving now stands for.
  enum class Slot { release, asset, field, skipped };

  static bool is_release(const Frame& frame) {
    return frame.kind == Frame::Kind::release_object || frame.kind == Frame::Kind::release_array;
  }

  static const Field* fields_of(const Frame& frame) {
    return is_release(frame) ? release_fields.data() : asset_fields.data();
  }

  static std::size_t field_count(const Frame& frame) {
    return is_release(frame) ? release_fields.size() : asset_fields.size();
  }

  static const char* record_name(const Frame& frame) {
    return is_release(frame) ? "struct GitHubRelease" : "struct GitHubAsset";
  }

  // Works out the slot of the next value and, for a field, sets
  // current_field_. Absent after a failure.
  std::optional<Slot> next_slot() {
    if (stack_.empty()) {
      expected_ = "struct GitHubRelease";
      return Slot::release;
    }
    Frame& frame = stack_.back();
    switch (frame.kind) {
      case Frame::Kind::asset_list:
        expected_ = "struct GitHubAsset";
        return Slot::asset;
      case Frame::Kind::release_object:
      case Frame::Kind::asset_object:
        // A value after an unknown key, whole objects and arrays included, is skipped.
        if (!frame.pending) return Slot::skipped;
        current_field_ = *frame.pending;
        break;
      case Frame::Kind::release_array:
      case Frame::Kind::asset_array:
        // Position chooses the field: a release array holds tag_name, body, published_at and
        // assets in that order, so a fifth element fails here.
        if (frame.count == field_count(frame)) {
          fail(std::string("trailing element, expected ") + record_name(frame) + " with " +
               std::to_string(field_count(frame)) + " elements");
          return std::nullopt;
        }
        current_field_ = fields_of(frame)[frame.count++];
        break;
    }
    expected_ = current_field_ == Field::size     ? "u64"
                : current_field_ == Field::assets ? "a sequence"
                                                  : "a string";
    return Slot::field;
  }

  std::string& text_field(Field field) {
    switch (field) {
      case Field::tag_name:
        return release.tag_name;
      case Field::body:
        return release.body;
      case Field::published_at:
        return release.published_at;
      case Field::name:
        return asset_.name;
      case Field::browser_download_url:
        return asset_.browser_download_url;
      case Field::size:
      case Field::assets:
        break;
    }
    return release.tag_name;  // not reached: callers pass text fields only
  }

  bool scalar(const std::string& kind) {
    if (skip_depth_ > 0) return true;
    const auto slot = next_slot();
    if (!slot) return false;
    if (*slot == Slot::skipped) return true;
    return wrong_kind(kind);
  }

  bool wrong_kind(const std::string& kind) {
    return fail("invalid type: " + kind + ", expected " + expected_);
  }

  bool push(Frame::Kind kind) {
    stack_.push_back(Frame{kind, std::nullopt, {false, false, false, false}, 0});
    return true;
  }

  // Closes a release or asset record: required fields, then hands an asset to
  // the release.
  bool finish_record() {
    const Frame frame = stack_.back();
    stack_.pop_back();
    const bool array_form =
        frame.kind == Frame::Kind::release_array || frame.kind == Frame::Kind::asset_array;
    // Array form: the release needs its tag, an asset all three elements.
    const std::size_t required = is_release(frame) ? 1 : asset_fields.size();
    if (array_form && frame.count < required) {
      return fail("invalid length " + std::to_string(frame.count) + ", expected " +
                  record_name(frame) + " with " + std::to_string(field_count(frame)) + " elements");
    }
    // In object form the same prefix of seen must be set, so a release object without tag_name
    // fails with missing field `tag_name`.
    if (!array_form) {
      for (std::size_t i = 0; i < required; ++i) {
        if (!frame.seen[i]) {
          return fail(std::string("missing field `") + field_name(fields_of(frame)[i]) + "`");
        }
      }
    }
    // A release frame has written straight into release; only an asset needs handing over.
    if (!is_release(frame)) release.assets.push_back(std::move(asset_));
    return true;
  }

  std::vector<Frame> stack_;
  GitHubAsset asset_;  // the asset being read; assets do not nest
  Field current_field_ = Field::tag_name;
  std::string expected_;
  // Nonzero while inside a skipped value: each callback then returns at once, and each nested
  // start or end moves the depth by one.
  int skip_depth_ = 0;
};

}  // namespace

Result<GitHubRelease> decode_release(std::string_view text) {
  ReleaseReader reader;
  // On failure the partly filled release is discarded.
  if (auto read = read_json(text, reader); !read) return Result<GitHubRelease>::fail(read.error());
  return Result<GitHubRelease>::ok(std::move(reader.release));
}

}  // namespace zelto

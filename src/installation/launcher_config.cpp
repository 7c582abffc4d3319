#include "installation/launcher_config.hpp"

#include <nlohmann/json.hpp>

#include "common/json_reader.hpp"
#include "common/text.hpp"
#include "installation/install_paths.hpp"
#include "platform/files.hpp"

namespace zelto {

namespace {

using json = nlohmann::json;

constexpr std::string_view version_key = "installed_version";

// Reads the configuration from parser events. Depth 0 is the top level,
// depth 1 the inside of the top-level object or array; anything deeper is the
// value of an unknown key and is passed over.
class ConfigReader final : public JsonEventReader {
 public:
  LauncherConfig config;

  bool null() override { return scalar("null"); }
  bool boolean(bool) override { return scalar("a boolean"); }
  bool number_integer(number_integer_t) override { return scalar("a number"); }
  bool number_unsigned(number_unsigned_t) override { return scalar("a number"); }
  bool number_float(number_float_t, const string_t&) override { return scalar("a number"); }
  bool binary(binary_t&) override { return scalar("binary data"); }

  bool string(string_t& value) override {
    if (depth_ > 1) return true;
    if (depth_ == 0) return fail("expected an object or an array");
    switch (next_slot()) {
      case Slot::version:
        config.installed_version = value;
        return true;
      case Slot::skipped:
        return true;
      case Slot::surplus:
        break;
    }
    return fail("trailing element");
  }

  bool start_object(std::size_t) override { return open(Form::object, "an object"); }
  bool start_array(std::size_t) override { return open(Form::array, "an array"); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    if (depth_ != 1) return true;
    reading_version_ = name == version_key;
    if (!reading_version_) return true;
    if (seen_version_) return fail("duplicate field `installed_version`");
    seen_version_ = true;
    return true;
  }

 private:
  enum class Form { object, array };
  // What a value arriving at depth 1 is: the version, the value of another
  // key, or an array element after the first.
  enum class Slot { version, skipped, surplus };

  Slot next_slot() {
    if (form_ == Form::object) return reading_version_ ? Slot::version : Slot::skipped;
    return elements_++ == 0 ? Slot::version : Slot::surplus;
  }

  // A value other than a string, or the opening of a container, at depth 1.
  bool check_non_string(const char* kind) {
    switch (next_slot()) {
      case Slot::version:
        return fail(std::string("invalid type: ") + kind + ", expected a string");
      case Slot::skipped:
        return true;
      case Slot::surplus:
        break;
    }
    return fail("trailing element");
  }

  bool scalar(const char* kind) {
    if (depth_ > 1) return true;
    if (depth_ == 0) return fail("expected an object or an array");
    return check_non_string(kind);
  }

  bool open(Form form, const char* kind) {
    if (depth_ == 0) form_ = form;
    if (depth_ == 1 && !check_non_string(kind)) return false;
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    return true;
  }

  int depth_ = 0;
  Form form_ = Form::object;
  bool reading_version_ = false;
  bool seen_version_ = false;
  int elements_ = 0;
};

}  // namespace

Result<LauncherConfig> decode_config(std::string_view text) {
  ConfigReader reader;
  if (auto read = read_json(text, reader); !read) return Result<LauncherConfig>::fail(read.error());
  return Result<LauncherConfig>::ok(std::move(reader.config));
}

std::string config_text(std::string_view installed_version) {
  // The library's string writer uses exactly the short escapes and "\u00xx"
  // for other control characters; non-ASCII text stays as it is.
  const std::string quoted =
      json(std::string(installed_version))
          .dump(-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
  return "{\n  \"" + std::string(version_key) + "\": " + quoted + "\n}";
}

LauncherConfig load_config() {
  const auto bytes = platform::read_file(config_path());
  if (!bytes || !text::is_valid_utf8(bytes.value())) return {};
  auto decoded = decode_config(bytes.value());
  if (!decoded) return {};
  return std::move(decoded).value();
}

void save_config(std::string_view installed_version) {
  (void)platform::write_file_atomic(config_path(), config_text(installed_version));
}

}  // namespace zelto

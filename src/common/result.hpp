#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zelto {

// Value of an operation that returns nothing but can fail.
struct Unit {
  friend bool operator==(Unit, Unit) = default;
};

// Either a value or an error (by default an error text). Used at every module
// boundary instead of exceptions.
template <typename T, typename E = std::string>
class [[nodiscard]] Result {
 public:
  static Result ok(T value) { return Result(std::in_place_index<0>, std::move(value)); }
  static Result fail(E error) { return Result(std::in_place_index<1>, std::move(error)); }

  bool has_value() const { return data_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return std::get<0>(data_); }
  const T& value() const& { return std::get<0>(data_); }
  T&& value() && { return std::get<0>(std::move(data_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const E& error() const { return std::get<1>(data_); }

 private:
  template <std::size_t I, typename V>
  Result(std::in_place_index_t<I> tag, V&& v) : data_(tag, std::forward<V>(v)) {}

  std::variant<T, E> data_;
};

template <typename E = std::string>
using Status = Result<Unit, E>;

}  // namespace zelto

#pragma once
// Expected failures are values: every operation that can fail returns a Status or a Result<T>
// carrying one number of the error numbering (error_numbers.h) and a short detail for the log.
#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace marvolen {

struct Error {
  int number = 0;      // one of the error numbers of error_numbers.h
  std::string detail;  // what failed (a file name, a system call); never shown to a caller as is
};

class Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error)) {}  // NOLINT: implicit by design
  static Status Ok() { return Status(); }

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  int number() const { return error_ ? error_->number : 0; }
  const Error& error() const {
    assert(error_);
    return *error_;
  }

 private:
  std::optional<Error> error_;
};

template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}      // NOLINT: implicit by design
  Result(Error error) : value_(std::move(error)) {}  // NOLINT: implicit by design
  Result(Status status) : value_(status.error()) {}  // NOLINT: only from a failed Status

  bool ok() const { return std::holds_alternative<T>(value_); }
  explicit operator bool() const { return ok(); }
  int number() const { return ok() ? 0 : std::get<Error>(value_).number; }
  const Error& error() const { return std::get<Error>(value_); }
  Status status() const { return ok() ? Status() : Status(error()); }

  T& value() & { return std::get<T>(value_); }
  const T& value() const& { return std::get<T>(value_); }
  T&& value() && { return std::get<T>(std::move(value_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  std::variant<T, Error> value_;
};

}  // namespace marvolen

#pragma once
/// \file
/// The outcome of a call across the dispatch boundary: a value or an Error.
///
/// Threads: a plain value; results come from calls made on the
/// application's thread.

#include <exception>
#include <new>
#include <optional>
#include <utility>
#include <variant>

#include <halmoret/automation/error.h>

namespace halmoret::automation {

/// A value of type T, or the Error that stopped the call from giving one.
/// [[nodiscard]]: a call whose Result is dropped has its failure dropped
/// with it.
template <class T>
class [[nodiscard]] Result {
 public:
  /// A success holding `value`.
  Result(T value) : state_(std::move(value)) {}
  /// A failure with `error`.
  Result(Error error) : state_(std::move(error)) {}

  /// True for a success.
  bool ok() const noexcept { return state_.index() == 0; }
  /// ok().
  explicit operator bool() const noexcept { return ok(); }

  /// The value; throws the error if there is none, so code inside the runtime
  /// can pass a failure on with a plain `.value()`.
  T& value() & {
    if (!ok()) throw std::get<1>(state_);
    return std::get<0>(state_);
  }
  /// The value, moved out; throws the error if there is none.
  T value() && {
    if (!ok()) throw std::get<1>(state_);
    return std::move(std::get<0>(state_));
  }
  /// The error of a failure; only for a result that is not ok() (on a
  /// success it throws std::bad_variant_access).
  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

/// The value of a call that gives none.
struct Done {};
/// The outcome of a call that gives no value: ok, or an Error.
using Status = Result<Done>;

/// Runs `body` and turns a thrown Error, or any other exception (std::bad_alloc
/// into 7, another std::exception into 51 with its what(), anything else into
/// 51), into the result. The one place where exceptions stop.
template <class F>
[[nodiscard]] auto guard(F&& body) -> Result<decltype(body())> {
  try {
    return Result<decltype(body())>(body());
  } catch (const Error& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return Error(errc::OutOfMemory);
  } catch (const std::exception& e) {
    return Error(errc::Internal, e.what());
  } catch (...) {
    // An int, a string, a struct of a host's: nothing to read, but it stops here too.
    return Error(errc::Internal, "Internal error: the call threw an exception of unknown type");
  }
}

/// guard() for a `body` that returns nothing.
template <class F>
[[nodiscard]] Status guardVoid(F&& body) {
  return guard([&] {
    body();
    return Done{};
  });
}

}  // namespace halmoret::automation

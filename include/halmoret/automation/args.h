#pragma once
/// \file
/// Call arguments. By value, the callee gets its own copy; by reference, the
/// callee reads and may write the caller's variable.
///
/// Threads: like every value of the runtime, used on the application's
/// thread only (see object.h).

#include <vector>

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/variant.h>

namespace halmoret::automation {

/// One argument of a call (Object::invoke): a value of its own, or a
/// reference to a variable of the caller's.
class HALMORET_AUTOMATION_EXPORT Arg {
 public:
  /// An argument that holds its own copy of `value`.
  static Arg byValue(Variant value) { return Arg(std::move(value), nullptr); }
  /// An argument that refers to `variable`, which the caller owns and which
  /// must outlive the call; the callee may change it.
  static Arg byRef(Variant& variable) { return Arg({}, &variable); }

  /// True for an argument made by byRef().
  bool isByRef() const noexcept { return ref_ != nullptr; }
  /// The value: the argument's own, or the caller's variable.
  const Variant& get() const noexcept { return ref_ ? *ref_ : value_; }
  /// Writes through to the caller's variable when passed by reference.
  void set(Variant value) { (ref_ ? *ref_ : value_) = std::move(value); }

  /// `i2 1`, or `&s "x"` for a reference.
  std::string describe() const;

 private:
  Arg(Variant value, Variant* ref) : value_(std::move(value)), ref_(ref) {}
  Variant value_;
  Variant* ref_;
};

/// The arguments of a call, in call order.
using Args = std::vector<Arg>;

/// The arguments as a transcript shows them: `i2 1, s "1.2.3.4. ", &s "{...}"`.
HALMORET_AUTOMATION_EXPORT std::string describe(const Args& args);

}  // namespace halmoret::automation

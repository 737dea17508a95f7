#pragma once
// Call arguments. By value, the callee gets its own copy; by reference, the
// callee reads and may write the caller's variable.

#include <vector>

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/variant.h>

namespace halmoret::automation {

class HALMORET_AUTOMATION_EXPORT Arg {
 public:
  static Arg byValue(Variant value) { return Arg(std::move(value), nullptr); }
  static Arg byRef(Variant& variable) { return Arg({}, &variable); }

  bool isByRef() const noexcept { return ref_ != nullptr; }
  const Variant& get() const noexcept { return ref_ ? *ref_ : value_; }
  // Writes through to the caller's variable when passed by reference.
  void set(Variant value) { (ref_ ? *ref_ : value_) = std::move(value); }

  // `i2 1`, or `&s "x"` for a reference.
  std::string describe() const;

 private:
  Arg(Variant value, Variant* ref) : value_(std::move(value)), ref_(ref) {}
  Variant value_;
  Variant* ref_;
};

using Args = std::vector<Arg>;

// `i2 1, s "1.2.3.4. ", &s "{...}"`
HALMORET_AUTOMATION_EXPORT std::string describe(const Args& args);

}  // namespace halmoret::automation

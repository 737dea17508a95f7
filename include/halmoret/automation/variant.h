#pragma once
// Automation values. A Variant holds nothing, a 16-bit or 32-bit integer, a
// 16-bit Boolean (true is -1, false is 0), a UTF-8 string, or an object.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include <halmoret/automation/automation_export.h>

namespace halmoret::automation {

class Object;
using ObjectPtr = std::shared_ptr<Object>;

// A 16-bit Boolean keeps its raw value: a test for nonzero and a test for
// equality with 1 differ, and callers rely on both.
struct Bool16 {
  std::int16_t value = 0;
  explicit operator bool() const noexcept { return value != 0; }
  friend bool operator==(Bool16, Bool16) = default;
};
inline constexpr Bool16 True{-1};
inline constexpr Bool16 False{0};
inline constexpr Bool16 toBool16(bool b) noexcept { return b ? True : False; }

enum class VarType { Empty, I2, I4, Bool, String, Object };

// "i2", "i4", "bool", "s", "obj", "empty"
HALMORET_AUTOMATION_EXPORT const char* typeName(VarType type);

class HALMORET_AUTOMATION_EXPORT Variant {
 public:
  Variant() = default;
  Variant(std::int16_t v) : value_(v) {}
  Variant(std::int32_t v) : value_(v) {}
  Variant(Bool16 v) : value_(v) {}
  Variant(std::string v) : value_(std::move(v)) {}
  Variant(const char* v) : value_(std::string(v)) {}
  Variant(ObjectPtr v) : value_(std::move(v)) {}

  VarType type() const noexcept { return static_cast<VarType>(value_.index()); }
  bool isEmpty() const noexcept { return type() == VarType::Empty; }

  // Conversions by the automation rules; anything else throws Error 13
  // (Type mismatch), and a number that does not fit throws Error 6 (Overflow).
  std::int16_t toI2() const;        // from i2, i4 that fits, bool
  std::int32_t toI4() const;        // from i2, i4, bool
  Bool16 toBool() const;            // from bool, or a number (nonzero is true)
  std::string toString() const;     // from a string, a number or a bool; empty is ""
  ObjectPtr toObject() const;       // from an object only

  // This value converted to `type`, by the rules above.
  Variant convertedTo(VarType type) const;

  // The value as a transcript shows it: `i2 1`, `i4 255`, `s "text"`.
  std::string describe() const;

  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  std::variant<std::monostate, std::int16_t, std::int32_t, Bool16, std::string, ObjectPtr> value_;
};

}  // namespace halmoret::automation

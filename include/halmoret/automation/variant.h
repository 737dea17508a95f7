#pragma once
/// \file
/// Automation values. A Variant holds nothing, a 16-bit or 32-bit integer, a
/// 16-bit Boolean (true is -1, false is 0), a UTF-8 string, or an object.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include <halmoret/automation/automation_export.h>

namespace halmoret::automation {

class Object;
/// A shared reference to an object; the last one released ends it.
using ObjectPtr = std::shared_ptr<Object>;

/// A 16-bit Boolean keeps its raw value: a test for nonzero and a test for
/// equality with 1 differ, and callers rely on both.
struct Bool16 {
  std::int16_t value = 0;  ///< -1 for true as the runtime makes it; any nonzero value tests true
  /// True for any nonzero value.
  explicit operator bool() const noexcept { return value != 0; }
  friend bool operator==(Bool16, Bool16) = default;  ///< Equal in every member.
};
inline constexpr Bool16 True{-1};   ///< true, as the runtime writes it
inline constexpr Bool16 False{0};   ///< false
/// True or False.
inline constexpr Bool16 toBool16(bool b) noexcept { return b ? True : False; }

/// The type of a Variant's value.
enum class VarType {
  Empty,   ///< no value
  I2,      ///< std::int16_t
  I4,      ///< std::int32_t
  Bool,    ///< Bool16
  String,  ///< std::string, UTF-8
  Object,  ///< ObjectPtr
};

/// The type's short name, as transcripts and errors write it: "i2", "i4",
/// "bool", "s", "obj", "empty".
HALMORET_AUTOMATION_EXPORT const char* typeName(VarType type);

/// An automation value of one of the VarType types. A copy of a Variant
/// holding an object shares the object.
class HALMORET_AUTOMATION_EXPORT Variant {
 public:
  /// Empty.
  Variant() = default;
  Variant(std::int16_t v) : value_(v) {}                  ///< an I2
  Variant(std::int32_t v) : value_(v) {}                  ///< an I4
  Variant(Bool16 v) : value_(v) {}                        ///< a Bool
  Variant(std::string v) : value_(std::move(v)) {}        ///< a String
  Variant(const char* v) : value_(std::string(v)) {}      ///< a String; `v` must not be NULL
  Variant(ObjectPtr v) : value_(std::move(v)) {}          ///< an Object (an empty pointer too)

  /// The type of the value it holds.
  VarType type() const noexcept { return static_cast<VarType>(value_.index()); }
  /// True when it holds nothing.
  bool isEmpty() const noexcept { return type() == VarType::Empty; }

  /// Conversions by the automation rules; anything else throws Error 13
  /// (Type mismatch), and a number that does not fit throws Error 6 (Overflow).
  std::int16_t toI2() const;        ///< from i2, i4 that fits, bool
  std::int32_t toI4() const;        ///< from i2, i4, bool
  Bool16 toBool() const;            ///< from bool, or a number (nonzero is true)
  std::string toString() const;     ///< from a string, a number or a bool; empty is ""
  ObjectPtr toObject() const;       ///< from an object only

  /// This value converted to `type`, by the rules above.
  Variant convertedTo(VarType type) const;

  /// The value as a transcript shows it: `i2 1`, `i4 255`, `s "text"`.
  std::string describe() const;

  friend bool operator==(const Variant&, const Variant&) = default;  ///< Equal in every member.

 private:
  std::variant<std::monostate, std::int16_t, std::int32_t, Bool16, std::string, ObjectPtr> value_;
};

}  // namespace halmoret::automation

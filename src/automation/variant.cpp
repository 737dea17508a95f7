/*
 * Converts a variant's value from one type to another and describes it as text. Numbers and
 * booleans go through toI4(), which the narrower conversions build on, and convertedTo() picks the
 * conversion by its target. Numbers can become strings, but strings are not parsed back into
 * numbers. A pair without a conversion throws through mismatch().
 */
#include <halmoret/automation/variant.h>

#include <limits>

#include <halmoret/automation/error.h>

namespace halmoret::automation {

const char* typeName(VarType type) {
  switch (type) {
    case VarType::Empty: return "empty";
    case VarType::I2: return "i2";
    case VarType::I4: return "i4";
    case VarType::Bool: return "bool";
    case VarType::String: return "s";
    case VarType::Object: return "obj";
  }
  return "?";
}

namespace {

[[noreturn]] void mismatch(VarType from, VarType to) {
  throw Error(errc::TypeMismatch,
              std::string("Type mismatch: cannot convert ") + typeName(from) + " to " + typeName(to));
}

}  // namespace

// Empty is a mismatch here rather than zero, although toString() accepts it as empty text. A
// boolean gives its stored number unchanged.
std::int32_t Variant::toI4() const {
  switch (type()) {
    case VarType::I2: return std::get<std::int16_t>(value_);
    case VarType::I4: return std::get<std::int32_t>(value_);
    case VarType::Bool: return std::get<Bool16>(value_).value;
    default: mismatch(type(), VarType::I4);
  }
}

std::int16_t Variant::toI2() const {
  // Tested before toI4() so that the error names i2, the type asked for, and not i4.
  if (type() != VarType::I2 && type() != VarType::I4 && type() != VarType::Bool) mismatch(type(), VarType::I2);
  const std::int32_t wide = toI4();
  // 32767 still fits; 32768 is an overflow, not a type mismatch.
  if (wide < std::numeric_limits<std::int16_t>::min() || wide > std::numeric_limits<std::int16_t>::max())
    throw Error(errc::Overflow, "Overflow: " + std::to_string(wide) + " does not fit a 16-bit integer");
  return static_cast<std::int16_t>(wide);
}

Bool16 Variant::toBool() const {
  if (type() == VarType::Bool) return std::get<Bool16>(value_);
  if (type() == VarType::I2 || type() == VarType::I4) return toBool16(toI4() != 0);
  mismatch(type(), VarType::Bool);
}

std::string Variant::toString() const {
  switch (type()) {
    case VarType::Empty: return {};
    case VarType::String: return std::get<std::string>(value_);
    case VarType::Bool: return std::get<Bool16>(value_) ? "True" : "False";
    case VarType::I2:
    case VarType::I4: return std::to_string(toI4());
    case VarType::Object: mismatch(type(), VarType::String);
  }
  mismatch(type(), VarType::String);
}

ObjectPtr Variant::toObject() const {
  if (type() != VarType::Object) mismatch(type(), VarType::Object);
  return std::get<ObjectPtr>(value_);
}

Variant Variant::convertedTo(VarType target) const {
  // Covers Empty to Empty as well, so the Empty case below is reached from other types and fails.
  if (target == type()) return *this;
  switch (target) {
    case VarType::I2: return toI2();
    case VarType::I4: return toI4();
    case VarType::Bool: return toBool();
    case VarType::String: return toString();
    case VarType::Object: return toObject();
    case VarType::Empty: break;
  }
  mismatch(type(), target);
}

namespace {

// Escapes quotes and backslashes so that the end of the text stays clear: a"b becomes "a\"b".
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

}  // namespace

// Gives, for example, i4 42 or s "hi". Booleans appear as their number, and a null object as obj
// nothing.
std::string Variant::describe() const {
  switch (type()) {
    case VarType::Empty: return "empty";
    case VarType::I2:
    case VarType::I4:
    case VarType::Bool: return std::string(typeName(type())) + " " + std::to_string(toI4());
    case VarType::String: return "s " + quoted(std::get<std::string>(value_));
    case VarType::Object: return std::get<ObjectPtr>(value_) ? "obj" : "obj nothing";
  }
  return "?";
}

}  // namespace halmoret::automation

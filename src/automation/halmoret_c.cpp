// The C interface: a thin layer of conversions over Object::invoke and
// CreateObject, so C hosts meet exactly the C++ runtime's checks and errors.
#include <halmoret/automation/halmoret_c.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/error.h>
#include "automation/halmoret_c_p.h"
#include <halmoret/automation/object.h>

// One C handle owns one shared reference. Several handles may hold the same object, so comparing
// handle addresses does not tell whether two objects are the same.
struct halmoret_object {
  halmoret::automation::ObjectPtr ptr;
};

namespace halmoret::automation::c {

ObjectPtr objectOf(const halmoret_object* object) { return object ? object->ptr : nullptr; }

namespace {

// toC casts a VarType straight to the C tag, which is right only while both enums use the same
// numbers.
static_assert(HALMORET_EMPTY == static_cast<int>(VarType::Empty) && HALMORET_I2 == static_cast<int>(VarType::I2) &&
              HALMORET_I4 == static_cast<int>(VarType::I4) && HALMORET_BOOL == static_cast<int>(VarType::Bool) &&
              HALMORET_STRING == static_cast<int>(VarType::String) &&
              HALMORET_OBJECT == static_cast<int>(VarType::Object));
static_assert(HALMORET_MAX_NESTED_CALLS == MaxNestedCalls);

struct LastError {
  std::int32_t number = 0;
  std::string text;
};
// Kept per thread, so a failure on one thread never shows up as the last error of another.
thread_local LastError last;

// Uses malloc because halmoret_variant_clear gives the string back with free. The size leaves room
// for the terminating NUL.
char* copyString(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The type tag as the caller wrote it, which may be no tag of the enum.
std::underlying_type_t<halmoret_vartype> typeOf(const halmoret_variant& v) {
  std::underlying_type_t<halmoret_vartype> tag;
  // Copying the bytes avoids loading an enum value outside its range, which C++ leaves undefined;
  // fromC can then refuse a bad tag with an error.
  std::memcpy(&tag, &v.type, sizeof tag);
  return tag;
}

// `position` counts from 1, as the error text does.
Variant fromC(const halmoret_variant& v, std::size_t position) {
  switch (typeOf(v)) {
    case HALMORET_EMPTY: return Variant();
    case HALMORET_I2: return Variant(v.value.i2);
    case HALMORET_I4: return Variant(v.value.i4);
    case HALMORET_BOOL: return Variant(Bool16{v.value.boolean});
    // A NULL string counts as an empty one. The text is copied, so the caller keeps ownership of
    // its own buffer.
    case HALMORET_STRING: return Variant(std::string(v.value.string ? v.value.string : ""));
    // Shares the object rather than taking over the handle, which the caller must still release.
    case HALMORET_OBJECT: return Variant(v.value.object ? v.value.object->ptr : ObjectPtr());
  }
  throw Error(errc::InvalidCall, "halmoret_invoke: argument " + std::to_string(position) + " has no variant type " +
                                     std::to_string(typeOf(v)));
}

halmoret_variant toC(const Variant& v) {
  halmoret_variant out{};
  out.type = static_cast<halmoret_vartype>(v.type());
  switch (v.type()) {
    case VarType::Empty: break;
    case VarType::I2: out.value.i2 = v.toI2(); break;
    case VarType::I4: out.value.i4 = v.toI4(); break;
    case VarType::Bool: out.value.boolean = v.toBool().value; break;
    case VarType::String: out.value.string = copyString(v.toString()); break;
    // Makes a new handle that the receiver owns and gives up through halmoret_variant_clear or
    // halmoret_release.
    case VarType::Object: out.value.object = new halmoret_object{v.toObject()}; break;
  }
  return out;
}

}  // namespace

void requireArgument(const void* pointer, const char* function, const char* name) {
  if (!pointer) throw Error(errc::InvalidCall, std::string(function) + ": " + name + " is NULL");
}

bool mayProceed() {
  const Status thread = onApplicationThread();
  if (!thread) record(thread);  // a success leaves the last call's error as it is
  return thread.ok();
}

// A success clears the stored error, so after a call that goes through here the number and text
// describe that call alone.
std::int32_t record(const Status& status) {
  if (status) {
    last = {};
    return 0;
  }
  last = {status.error().number(), status.error().description()};
  return last.number;
}

}  // namespace halmoret::automation::c

using namespace halmoret::automation;

extern "C" {

int32_t halmoret_create_object(const char* prog_id, halmoret_object** object) {
  // Cleared before run, so the caller finds NULL after any failure, including a call from the
  // wrong thread.
  if (object) *object = nullptr;
  return c::run([&] {
    c::requireArgument(prog_id, "halmoret_create_object", "prog_id");
    c::requireArgument(object, "halmoret_create_object", "object");
    ObjectPtr created = CreateObject(prog_id).value();
    *object = new halmoret_object{std::move(created)};
  });
}

int32_t halmoret_invoke(halmoret_object* object, const char* interface_name, const char* member, halmoret_arg* args,
                        size_t count, halmoret_variant* result) {
  // Overwritten without being freed: a variant that still owns a string or object must be cleared
  // before it is passed as the result.
  if (result) *result = halmoret_variant{};
  return c::run([&] {
    if (!object || !object->ptr) throw Error(errc::ObjectNotSet);
    c::requireArgument(member, "halmoret_invoke", "member");
    if (count > 0) c::requireArgument(args, "halmoret_invoke", "args");

    std::vector<Variant> variables;
    variables.reserve(count);
    for (std::size_t i = 0; i < count; ++i) variables.push_back(c::fromC(args[i].value, i + 1));
    // Kept for comparison after the call, to find which by-reference arguments the callee changed.
    const std::vector<Variant> before = variables;
    // Built only once variables is full, since by-reference arguments refer to its elements and a
    // growing vector would move them.
    Args call;
    for (std::size_t i = 0; i < count; ++i)
      call.push_back(args[i].by_ref ? Arg::byRef(variables[i]) : Arg::byValue(variables[i]));

    // The callee may release `object` while it runs: Object::invoke holds
    // the object itself, and nothing below reads `object` again.
    Object& target = *object->ptr;
    Result<Variant> outcome = interface_name ? target.invoke(interface_name, member, std::move(call))
                                             : target.invoke(member, std::move(call));
    // Runs before the outcome is examined, so changes the callee made to by-reference arguments
    // reach the caller even when the call failed.
    for (std::size_t i = 0; i < count; ++i) {
      if (!args[i].by_ref || variables[i] == before[i]) continue;
      // Converted before the old value is cleared: if memory runs out here, the caller's argument
      // is still intact. The old string is then released with free, so a by-reference string must
      // come from malloc, as those of halmoret_variant_string do.
      halmoret_variant changed = c::toC(variables[i]);
      halmoret_variant_clear(&args[i].value);
      args[i].value = changed;
    }
    // Throws the error of a failed call, which run records and returns as its number.
    const Variant value = std::move(outcome).value();
    if (result) *result = c::toC(value);
  });
}

int32_t halmoret_clsid_from_progid(const char* prog_id, halmoret_variant* clsid) {
  if (clsid) *clsid = halmoret_variant{};
  return c::run([&] {
    c::requireArgument(prog_id, "halmoret_clsid_from_progid", "prog_id");
    c::requireArgument(clsid, "halmoret_clsid_from_progid", "clsid");
    *clsid = c::toC(Variant(ClsidFromProgId(prog_id).value()));
  });
}

int32_t halmoret_version(void) { return HALMORET_VERSION_NUMBER; }

halmoret_object* halmoret_add_ref(halmoret_object* object) {
  if (!object || !c::mayProceed()) return nullptr;
  // This runs outside c::run, so an allocation failure must be recorded by hand; an exception must
  // not cross into C code.
  halmoret_object* copy = new (std::nothrow) halmoret_object{object->ptr};
  if (!copy) c::record(Error(errc::OutOfMemory));
  return copy;
}

void halmoret_release(halmoret_object* object) {
  // Drops this handle's reference only; the object lives on while another handle or C++ owner
  // holds it. Off the application's thread nothing is deleted and the thread error is recorded.
  if (object && c::mayProceed()) delete object;
}

halmoret_variant halmoret_variant_i2(int16_t value) { return c::toC(Variant(value)); }
halmoret_variant halmoret_variant_i4(int32_t value) { return c::toC(Variant(value)); }
// Any nonzero value means true, so 1 and 5 give the same variant.
halmoret_variant halmoret_variant_bool(int value) { return c::toC(Variant(toBool16(value != 0))); }

halmoret_variant halmoret_variant_string(const char* text) {
  try {
    return c::toC(Variant(std::string(text ? text : "")));
  } catch (const std::bad_alloc&) {
    c::record(Error(errc::OutOfMemory));
    return halmoret_variant{};
  }
}

void halmoret_variant_clear(halmoret_variant* variant) {
  if (!variant) return;
  // The tag decides how the value is freed. Zeroing the variant afterwards leaves a null pointer,
  // so clearing it twice does no harm.
  if (c::typeOf(*variant) == HALMORET_STRING) std::free(variant->value.string);
  if (c::typeOf(*variant) == HALMORET_OBJECT) halmoret_release(variant->value.object);
  *variant = halmoret_variant{};
}

int32_t halmoret_error_number(void) { return c::last.number; }
// The pointer refers to this thread's stored text, so it holds only until the next call that
// records an outcome here; copy the text to keep it longer.
const char* halmoret_error_text(void) { return c::last.text.c_str(); }
// Every standard description is a string literal: NUL-terminated and static.
const char* halmoret_error_description(int32_t number) { return standardDescription(number).data(); }

}  // extern "C"

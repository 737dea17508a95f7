#pragma once
// The C structures that start with their own size, as the caller was built:
// a caller built against an older header hands over a smaller structure,
// and its memory ends there. Only the caller's size is read or written, and
// only whole members count: a size that ends inside one is refused.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>

#include <halmoret/automation/error.h>

namespace halmoret::hostkit {

// One member of a size-first structure: where it lies.
struct SizedMember {
  const char* name;
  std::size_t offset;
  std::size_t size;
};

#define HALMORET_SIZED_MEMBER(type, member) \
  ::halmoret::hostkit::SizedMember { #member, offsetof(type, member), sizeof(type::member) }

// The layout this library knows: every member in order, the smallest size
// accepted (the first version's) and this library's own.
struct SizedLayout {
  const char* field;  // how the caller's size is named in errors: "callbacks->size"
  const char* type;   // "halmoret_host_callbacks"
  std::initializer_list<SizedMember> members;
  std::size_t smallest;
  std::size_t whole;
};

// Throws Error 5, naming `function`, unless `size` is one this library reads:
// at least the smallest, at most its own, not ending inside a member.
void requireWholeMembers(const SizedLayout& layout, std::size_t size, const char* function);

// The caller's structure `given` of `size` bytes (already checked) as this
// library knows it: what an older one has no room for keeps its value in `known`.
template <class T>
T readUpTo(const void* given, std::size_t size, T known) {
  std::memcpy(&known, given, std::min(size, sizeof(T)));
  return known;
}

// Writes the first `size` bytes (already checked) of `value` to the caller's structure.
template <class T>
void writeUpTo(void* caller, std::size_t size, const T& value) {
  std::memcpy(caller, &value, std::min(size, sizeof(T)));
}

}  // namespace halmoret::hostkit

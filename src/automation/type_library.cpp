/*
 * Holds the one shared reference to the standard library, built on first use.
 */
#include <halmoret/automation/type_library.h>

namespace halmoret::automation {

const LibraryRef& standardLibrary() {
  static const LibraryRef ref{"StdAutomation", "{3F9D5C70-21A4-4E8B-B6D3-7A0C1E5F2B90}"};
  return ref;
}

}  // namespace halmoret::automation

// A module whose class list throws a plain int while the module's server is
// first made: every entry point must still answer with a number and a text.
#include <vector>

#include <halmoret/automation/server.h>

namespace {

std::vector<halmoret::automation::ClassInfo> throwingClasses() { throw 42; }

const halmoret::automation::TypeLibrary& noLibrary() {
  static const halmoret::automation::TypeLibrary library{"Throwing", "{F0000000-0000-4000-8000-0000000000EE}", 1, 0, {}, {}};
  return library;
}

}  // namespace

HALMORET_SERVER(throwingClasses(), noLibrary())

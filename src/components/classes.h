#pragma once
// The library's four creatable classes, as entries for a class table:
// ProgID, CLSID (from the type library) and a factory.

#include <vector>

#include <halmoret/automation/class_table.h>

namespace halmoret::components {

std::vector<automation::ClassInfo> classes();

}  // namespace halmoret::components

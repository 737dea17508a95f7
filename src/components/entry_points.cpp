// The four entry points of libhalmoret.so, written by the runtime from the
// library's class entries and type library.
#include <halmoret/automation/server.h>
#include "components/classes.h"
#include "components/type_library.h"

HALMORET_SERVER(halmoret::components::classes(), halmoret::components::typeLibrary())

#include "components/classes.h"

#include <memory>

#include "components/activate.h"
#include "components/scannable.h"
#include "components/type_library.h"

namespace halmoret::components {

namespace {

// Publisher and Subscriber have no behaviour: Publisher's class identifier
// is the identity every keyboard of this library reports.
class EmptyClass final : public automation::Object {
 public:
  explicit EmptyClass(const automation::InterfaceInfo& info) { implement(info, {}); }
};

}  // namespace

std::vector<automation::ClassInfo> classes() {
  std::vector<automation::ClassInfo> out;
  for (const automation::CoClassInfo& c : typeLibrary().classes) {
    automation::ClassInfo entry{c.progId, c.clsid, {}};
    const automation::InterfaceInfo* info = c.defaultInterface;
    if (info == &scannableInterface())
      entry.create = [] { return std::make_shared<Scannable>(); };
    else if (info == &activateInterface())
      entry.create = [] { return std::make_shared<Activate>(); };
    else
      entry.create = [info] { return std::make_shared<EmptyClass>(*info); };
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace halmoret::components

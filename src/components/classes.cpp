#include "components/classes.h"

#include <memory>

#include "components/activate.h"
#include "components/scannable.h"
#include "components/type_library.h"
#include <halmoret/host/progids.h>

namespace halmoret::components {

namespace {

using automation::CoClassInfo;
using automation::ObjectPtr;

// Publisher and Subscriber have no behaviour: Publisher's class identifier
// is the identity every keyboard of this library reports.
class EmptyClass final : public automation::Object {
 public:
  explicit EmptyClass(const automation::InterfaceInfo& info) { implement(info, {}); }
};

template <class Class>
ObjectPtr make(const CoClassInfo&) {
  return std::make_shared<Class>();
}

ObjectPtr makeEmpty(const CoClassInfo& info) { return std::make_shared<EmptyClass>(*info.defaultInterface); }

// What creates each class of the type library, by ProgID.
struct Creatable {
  const char* progId;
  ObjectPtr (*create)(const CoClassInfo& info);
};

constexpr Creatable Creatables[] = {
    {host::progid::Activate, make<Activate>},
    {host::progid::Scannable, make<Scannable>},
    {host::progid::Publisher, makeEmpty},
    {host::progid::Subscriber, makeEmpty},
};

}  // namespace

std::vector<automation::ClassInfo> classes() {
  std::vector<automation::ClassInfo> out;
  for (const CoClassInfo& c : typeLibrary().classes)
    for (const Creatable& entry : Creatables)
      if (c.progId == entry.progId) out.push_back({c.progId, c.clsid, [&c, create = entry.create] { return create(c); }});
  return out;
}

}  // namespace halmoret::components

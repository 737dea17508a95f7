// A second working module with a class of its own, so that two modules can
// be registered at the same time.
#include <memory>

#include <halmoret/automation/server.h>
#include "fake_ids.h"

namespace {

using namespace halmoret::automation;

const InterfaceInfo& secondInterface() {
  static const InterfaceInfo info{"_Second", "{F0000000-0000-4000-8000-000000000021}", {}};
  return info;
}

const TypeLibrary& typeLibrary() {
  static const TypeLibrary library{"FakeSecond", fake::SecondLibraryGuid, 1, 0, {standardLibrary()},
                                   {{"Second", fake::SecondProgId, fake::SecondClsid, &secondInterface(), {}}}};
  return library;
}

class Second final : public Object {
 public:
  Second() { implement(secondInterface(), {}); }
};

}  // namespace

HALMORET_SERVER((std::vector<ClassInfo>{{fake::SecondProgId, fake::SecondClsid, [] { return std::make_shared<Second>(); }}}),
                typeLibrary())

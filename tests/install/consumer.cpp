// A host's first program against Halmoret, built by the install tests from
// the installed CMake package, from the tree included with add_subdirectory
// and from the pkg-config flags. It registers the keyboard module, creates a
// class by its ProgID and prints what it got; a ProgID nobody registered
// must fail with the runtime's error, not crash.
#include <iostream>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/module.h>
#include <halmoret/version.h>
#include <halmoret/host/progids.h>

using namespace halmoret;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: consumer MODULE\n";
    return 2;
  }
  automation::Result<automation::Module*> module = automation::Module::load(argv[1]);
  if (!module) {
    std::cerr << "cannot load " << argv[1] << ": " << toString(module.error()) << "\n";
    return 1;
  }
  if (automation::Status registered = module.value()->registerServer(); !registered) {
    std::cerr << "cannot register " << argv[1] << ": " << toString(registered.error()) << "\n";
    return 1;
  }
  automation::Result<automation::ObjectPtr> publisher = automation::CreateObject(host::progid::Publisher);
  automation::Result<std::string> clsid = automation::ClsidFromProgId(host::progid::Publisher);
  if (!publisher || !clsid) {
    std::cerr << "cannot create " << host::progid::Publisher << "\n";
    return 1;
  }
  automation::Result<automation::ObjectPtr> unknown = automation::CreateObject("Halmoret.NoSuchClass");
  std::cout << "Halmoret " << HALMORET_VERSION_STRING << ": created " << host::progid::Publisher << " "
            << clsid.value() << ", Halmoret.NoSuchClass: "
            << (unknown ? std::string("created") : "error " + std::to_string(unknown.error().number())) << "\n";
  return 0;
}

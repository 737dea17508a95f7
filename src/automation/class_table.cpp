#include <halmoret/automation/class_table.h>

#include <algorithm>

#include <halmoret/automation/module.h>
#include <halmoret/automation/registry.h>

namespace halmoret::automation {

ClassTable& ClassTable::process() {
  static ClassTable table;
  return table;
}

void ClassTable::add(ClassInfo info) {
  remove(info.progId);
  classes_.push_back(std::move(info));
}

void ClassTable::remove(std::string_view progId) {
  std::erase_if(classes_, [&](const ClassInfo& c) { return c.progId == progId; });
}

const ClassInfo* ClassTable::findByProgId(std::string_view progId) const {
  auto it = std::find_if(classes_.begin(), classes_.end(), [&](const ClassInfo& c) { return c.progId == progId; });
  return it == classes_.end() ? nullptr : &*it;
}

namespace {

Error notRegistered(std::string_view progId) {
  return Error(errc::CannotCreate, "Can't create object: no class is registered as \"" + std::string(progId) + "\"");
}

std::shared_ptr<const Registry> userRegistry() { return Registry::current().value(); }

const RegisteredClass& registered(const Registry& registry, std::string_view progId) {
  const RegisteredClass* entry = registry.findByProgId(progId);
  if (!entry) throw notRegistered(progId);
  return *entry;
}

ObjectPtr createRegistered(std::string_view progId) {
  const std::shared_ptr<const Registry> registry = userRegistry();
  const RegisteredClass& entry = registered(*registry, progId);
  auto fail = [&](const Error& e) {
    // A module removed without unregistering leaves its entries behind.
    const std::string remedy = e.number() == errc::FileNotFound
                                   ? "; `halmoret-register --prune` removes the entries of modules that are gone"
                                   : "";
    return Error(e.number(), "Can't create object \"" + std::string(progId) + "\" registered in " +
                                 registry->path().string() + ": " + e.description() + remedy);
  };
  Result<Module*> module = Module::load(entry.library);
  if (!module) throw fail(module.error());
  Result<ObjectPtr> object = module.value()->createInstance(entry.clsid);
  if (!object) throw fail(object.error());
  return std::move(object).value();
}

}  // namespace

// The process's own classes first, then those of the per-user registry.
Result<ObjectPtr> CreateObject(std::string_view progId) {
  const ClassInfo* info = ClassTable::process().findByProgId(progId);
  if (!info) return guard([&] { return createRegistered(progId); });
  // Copy the factory: creating an object may change the table.
  auto create = info->create;
  return guard([&] {
    ObjectPtr object = create();
    if (!object) throw Error(errc::CannotCreate, "Can't create object: \"" + std::string(progId) + "\" gave none");
    return object;
  });
}

Result<std::string> ClsidFromProgId(std::string_view progId) {
  if (const ClassInfo* info = ClassTable::process().findByProgId(progId)) return info->clsid;
  return guard([&] { return registered(*userRegistry(), progId).clsid; });
}

}  // namespace halmoret::automation

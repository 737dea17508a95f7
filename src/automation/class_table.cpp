/*
 * Creates objects by program id from two sources: classes the process added to its own table, and
 * classes found in a registry, whose module is loaded to make the object. The table wins when both
 * know the id. Lookups by CreateObject() and ClsidFromProgId() first check the calling thread, and
 * the helpers below them throw Error, which guard() turns into a failed Result.
 */
#include <halmoret/automation/class_table.h>

#include <algorithm>

#include "automation/application_thread_p.h"
#include <halmoret/automation/module.h>
#include <halmoret/automation/registry.h>

namespace halmoret::automation {

// The entries in the order they were added, each with the registration that added it.
struct ClassTable::Impl {
  struct Entry {
    ClassInfo info;
    Registration registration;
  };
  std::vector<Entry> classes;
  // Raised before use, so the first registration is 1 and numbers are not reused.
  Registration last = 0;
};

ClassTable::ClassTable() : impl_(std::make_unique<Impl>()) {}

ClassTable::~ClassTable() = default;

ClassTable& ClassTable::process() {
  static ClassTable table;
  return table;
}

// The old entry with this progId goes first, so there is at most one for each id; the replacement
// moves to the end under a new number.
ClassTable::Registration ClassTable::add(ClassInfo info) {
  remove(info.progId);
  impl_->classes.push_back({std::move(info), ++impl_->last});
  return impl_->last;
}

void ClassTable::remove(std::string_view progId) {
  std::erase_if(impl_->classes, [&](const Impl::Entry& e) { return e.info.progId == progId; });
}

// Lets an owner withdraw only its own entry: if "x" was added as 1 and replaced as 2, removing "x"
// with 1 leaves the replacement in place.
void ClassTable::remove(std::string_view progId, Registration registration) {
  std::erase_if(impl_->classes, [&](const Impl::Entry& e) { return e.info.progId == progId && e.registration == registration; });
}

// The pointer leads into the vector, so it holds only until the next add or remove.
const ClassInfo* ClassTable::findByProgId(std::string_view progId) const {
  auto it = std::find_if(impl_->classes.begin(), impl_->classes.end(),
                         [&](const Impl::Entry& e) { return e.info.progId == progId; });
  return it == impl_->classes.end() ? nullptr : &it->info;
}

std::vector<ClassInfo> ClassTable::entries() const {
  std::vector<ClassInfo> out;
  for (const Impl::Entry& e : impl_->classes) out.push_back(e.info);
  return out;
}

namespace {

Error notRegistered(std::string_view progId) {
  return Error(errc::CannotCreate, "Can't create object: no class is registered as \"" + std::string(progId) + "\"");
}

// The user's registry first, then the registrations installed with the modules.
Registry::Found registered(std::string_view progId) {
  Registry::Found found = Registry::find(progId).value();
  // Past this check `entry` is set, which both callers rely on when they dereference it.
  if (!found.entry) throw notRegistered(progId);
  return found;
}

ObjectPtr createRegistered(std::string_view progId) {
  const Registry::Found found = registered(progId);
  const RegisteredClass& entry = *found.entry;
  // Keeps the error's number, so callers can still tell causes apart, and adds the program id and
  // the registry file that named the module.
  auto fail = [&](const Error& e) {
    // A module removed without unregistering leaves its entries behind.
    const std::string remedy = e.number() == errc::FileNotFound
                                   ? "; `halmoret-register --prune` removes the entries of modules that are gone"
                                   : "";
    return Error(e.number(), "Can't create object \"" + std::string(progId) + "\" registered in " +
                                 found.registry->path().string() + ": " + e.description() + remedy);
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
  // Comes before the table is touched, as the table has no lock of its own.
  if (Status thread = onApplicationThread(); !thread) return thread.error();
  const ClassInfo* info = ClassTable::process().findByProgId(progId);
  if (!info) return guard([&] { return createRegistered(progId); });
  // Copy the factory: creating an object may change the table.
  auto create = info->create;
  return guard([&] {
    ObjectPtr object = create();
    // A factory that returns null is turned into an error, so success here means there is an
    // object.
    if (!object) throw Error(errc::CannotCreate, "Can't create object: \"" + std::string(progId) + "\" gave none");
    return object;
  });
}

Result<std::string> ClsidFromProgId(std::string_view progId) {
  if (Status thread = onApplicationThread(); !thread) return thread.error();
  if (const ClassInfo* info = ClassTable::process().findByProgId(progId)) return info->clsid;
  // Answers from the registry entry without loading the module. The lambda returns the string by
  // value, so it outlives the lookup's result.
  return guard([&] { return registered(progId).entry->clsid; });
}

}  // namespace halmoret::automation

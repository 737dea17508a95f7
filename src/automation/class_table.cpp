#include "automation/class_table.h"

#include <algorithm>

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

const ClassInfo* ClassTable::findByClsid(std::string_view clsid) const {
  auto it = std::find_if(classes_.begin(), classes_.end(), [&](const ClassInfo& c) { return c.clsid == clsid; });
  return it == classes_.end() ? nullptr : &*it;
}

namespace {

Error notRegistered(std::string_view progId) {
  return Error(errc::CannotCreate, "Can't create object: no class is registered as \"" + std::string(progId) + "\"");
}

}  // namespace

Result<ObjectPtr> CreateObject(std::string_view progId) {
  const ClassInfo* info = ClassTable::process().findByProgId(progId);
  if (!info) return notRegistered(progId);
  // Copy the factory: creating an object may change the table.
  auto create = info->create;
  return guard([&] {
    ObjectPtr object = create();
    if (!object) throw Error(errc::CannotCreate, "Can't create object: \"" + std::string(progId) + "\" gave none");
    return object;
  });
}

Result<std::string> ClsidFromProgId(std::string_view progId) {
  const ClassInfo* info = ClassTable::process().findByProgId(progId);
  if (!info) return notRegistered(progId);
  return info->clsid;
}

}  // namespace halmoret::automation

// A Registry's entries: adding and removing a module's, finding one by its
// key and comparing two registries, each in time proportional to the
// entries involved (hash sets and indexes, never a search per entry).
#include <halmoret/automation/registry.h>

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "automation/registry_p.h"

namespace halmoret::automation {

namespace {

using Keys = std::unordered_set<std::string_view>;

// Whether `a` and `b` hold equal entries in whatever order: each entry of
// `b` takes an equal one of `a` out of a hash multiset keyed by `key`.
template <class T, class Key>
bool samePermutation(const std::vector<T>& a, const std::vector<T>& b, Key key) {
  if (a.size() != b.size()) return false;
  if (std::equal(a.begin(), a.end(), b.begin())) return true;
  auto hash = [&](const T* e) { return std::hash<std::string_view>()(key(*e)); };
  auto equal = [](const T* x, const T* y) { return *x == *y; };
  std::unordered_multiset<const T*, decltype(hash), decltype(equal)> left(a.size(), hash, equal);
  for (const T& e : a) left.insert(&e);
  for (const T& e : b) {
    auto it = left.find(&e);
    if (it == left.end()) return false;
    left.erase(it);
  }
  return true;
}

std::string_view progIdOf(const RegisteredClass& c) { return c.progId; }
std::string_view iidOf(const RegisteredInterface& i) { return i.info.iid; }
std::string_view guidOf(const RegisteredTypeLibrary& t) { return t.guid; }

template <class T, class Map, class Key>
const T* lookUp(const Map& map, Key key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : it->second;
}

}  // namespace

const Registry::Impl::Index& Registry::Impl::index() const {
  if (index_) return *index_;
  auto index = std::make_unique<Index>();
  index->byProgId.reserve(classes.size());
  index->byClsid.reserve(classes.size());
  index->byIid.reserve(interfaces.size());
  for (const RegisteredClass& c : classes) {
    index->byProgId.emplace(c.progId, &c);
    index->byClsid.emplace(c.clsid, &c);
  }
  for (const RegisteredInterface& i : interfaces) index->byIid.emplace(i.info.iid, &i);
  index_ = std::move(index);
  return *index_;
}

Registry::Registry(std::filesystem::path path) : impl_(std::make_unique<Impl>()) { impl_->path = std::move(path); }
Registry::Registry(const Registry& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
Registry::Registry(Registry&& other) noexcept = default;
Registry& Registry::operator=(const Registry& other) {
  if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
  return *this;
}
Registry& Registry::operator=(Registry&& other) noexcept = default;
Registry::~Registry() = default;

const std::filesystem::path& Registry::path() const noexcept { return impl_->path; }
const std::vector<RegisteredClass>& Registry::classes() const noexcept { return impl_->classes; }
const std::vector<RegisteredInterface>& Registry::interfaces() const noexcept { return impl_->interfaces; }
const std::vector<RegisteredTypeLibrary>& Registry::typeLibraries() const noexcept { return impl_->typeLibraries; }

bool Registry::sameEntries(const Registry& other) const {
  return samePermutation(impl_->classes, other.impl_->classes, progIdOf) &&
         samePermutation(impl_->interfaces, other.impl_->interfaces, iidOf) &&
         samePermutation(impl_->typeLibraries, other.impl_->typeLibraries, guidOf);
}

// The entries already there under any key of the module's go first, then
// the module's are added at the end. Within the module a later class or
// interface wins over an earlier one of the same key.
void Registry::addServer(const TypeLibrary& typeLibrary, const std::string& library) {
  Impl& r = *impl_;
  r.changed();
  const std::size_t count = typeLibrary.classes.size();
  Keys progIds(count), clsids(count);
  bool repeated = false;  // a ProgID or CLSID twice in the module
  std::unordered_map<std::string_view, const InterfaceInfo*> exposedBy(count);
  std::vector<std::string_view> iids;  // in the order first exposed
  auto exposed = [](const CoClassInfo& c) {
    std::vector<const InterfaceInfo*> all{c.defaultInterface};
    all.insert(all.end(), c.implemented.begin(), c.implemented.end());
    return all;
  };
  for (const CoClassInfo& c : typeLibrary.classes) {
    repeated |= !progIds.insert(c.progId).second;
    repeated |= !clsids.insert(c.clsid).second;
    for (const InterfaceInfo* info : exposed(c)) {
      auto [it, first] = exposedBy.try_emplace(info->iid, info);
      if (first) iids.push_back(info->iid);
      else it->second = info;
    }
  }
  std::erase_if(r.classes, [&](const RegisteredClass& e) { return progIds.contains(e.progId) || clsids.contains(e.clsid); });
  std::erase_if(r.interfaces, [&](const RegisteredInterface& e) { return exposedBy.contains(e.info.iid); });
  std::erase_if(r.typeLibraries, [&](const RegisteredTypeLibrary& t) { return t.guid == typeLibrary.guid; });

  // A class is one entry under both its ProgID and its CLSID: of a module
  // that names one twice, the last class that has it is kept, and those
  // before it that share either go (found backwards).
  std::vector<bool> kept(count, true);
  if (repeated) {
    Keys laterProgIds(count), laterClsids(count);
    for (std::size_t i = count; i-- > 0;) {
      const CoClassInfo& c = typeLibrary.classes[i];
      const bool newProgId = laterProgIds.insert(c.progId).second;
      const bool newClsid = laterClsids.insert(c.clsid).second;
      kept[i] = newProgId && newClsid;
    }
  }
  r.classes.reserve(r.classes.size() + count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!kept[i]) continue;
    const CoClassInfo& c = typeLibrary.classes[i];
    RegisteredClass& entry = r.classes.emplace_back(
        RegisteredClass{c.clsid, c.progId, c.name, library, "Apartment", typeLibrary.guid, {}});
    for (const InterfaceInfo* info : exposed(c)) entry.interfaces.push_back(info->iid);
  }
  r.interfaces.reserve(r.interfaces.size() + iids.size());
  for (std::string_view iid : iids) r.interfaces.push_back({*exposedBy.at(iid), library});
  r.typeLibraries.push_back(
      {typeLibrary.guid, typeLibrary.name, typeLibrary.major, typeLibrary.minor, typeLibrary.references, library});
}

std::size_t Registry::removeServer(const std::string& library) {
  Impl& r = *impl_;
  r.changed();
  const std::size_t removed = std::erase_if(r.classes, [&](const RegisteredClass& c) { return c.library == library; });
  std::erase_if(r.interfaces, [&](const RegisteredInterface& i) { return i.library == library; });
  std::erase_if(r.typeLibraries, [&](const RegisteredTypeLibrary& t) { return t.library == library; });
  return removed;
}

std::size_t Registry::relocateServer(const std::string& from, const std::string& to) {
  Impl& r = *impl_;
  r.changed();
  std::size_t moved = 0;
  for (RegisteredClass& c : r.classes)
    if (c.library == from) {
      c.library = to;
      ++moved;
    }
  for (RegisteredInterface& i : r.interfaces)
    if (i.library == from) i.library = to;
  for (RegisteredTypeLibrary& t : r.typeLibraries)
    if (t.library == from) t.library = to;
  return moved;
}

const RegisteredClass* Registry::findByProgId(std::string_view progId) const {
  return lookUp<RegisteredClass>(impl_->index().byProgId, progId);
}

const RegisteredClass* Registry::findByClsid(std::string_view clsid) const {
  return lookUp<RegisteredClass>(impl_->index().byClsid, clsid);
}

const RegisteredInterface* Registry::findInterface(std::string_view iid) const {
  return lookUp<RegisteredInterface>(impl_->index().byIid, iid);
}

}  // namespace halmoret::automation

#include <halmoret/automation/registry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <cerrno>

#include <halmoret/automation/file_trust.h>
#include "automation/atomic_replace_p.h"
#include "automation/registry_cache_p.h"
#include "automation/registry_format_p.h"
#include "automation/registry_location_p.h"
#include "automation/registry_lock_p.h"

namespace halmoret::automation {

namespace fs = std::filesystem;

namespace {

template <class T, class Key>
void replace(std::vector<T>& list, T entry, Key key) {
  std::erase_if(list, [&](const T& e) { return key(e) == key(entry); });
  list.push_back(std::move(entry));
}

std::string tooLarge(std::uintmax_t size) {
  return std::to_string(size) + " bytes, more than the " + std::to_string(Registry::MaxFileSize) +
         " a registry may have";
}

// The contents of the registry file `real` (named `path`), read only when
// they fit the limit and never past it, even when the file grows meanwhile.
std::string readText(const fs::path& real, const fs::path& path) {
  const int fd = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw fileError(errno, "registry " + path.string());
  struct stat file {};
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
    ::close(fd);
    badFormat(path, "not a regular file");
  }
  if (static_cast<std::uintmax_t>(file.st_size) > Registry::MaxFileSize) {
    ::close(fd);
    badFormat(path, "it is " + tooLarge(static_cast<std::uintmax_t>(file.st_size)));
  }
  std::string text(static_cast<std::size_t>(file.st_size) + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == text.size()) {
      if (text.size() > Registry::MaxFileSize) break;
      text.resize(std::min(text.size() * 2, Registry::MaxFileSize + 1));
    }
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      throw fileError(error, "registry " + path.string());
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > Registry::MaxFileSize) badFormat(path, "it grew to more than " + std::to_string(Registry::MaxFileSize) + " bytes while it was read");
  text.resize(got);
  return text;
}

}  // namespace

std::optional<std::string> readRegistryFile(const fs::path& path) {
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw fileError(errno, "registry " + path.string());
  }
  if (!S_ISREG(file.st_mode)) badFormat(path, "not a regular file");
  return readText(trustedPath(path, "registry"), path);
}

Result<Registry> Registry::load(const fs::path& path) {
  return guard([&] {
    const std::optional<std::string> text = readRegistryFile(path);
    return text ? RegistryFormat::parse(*text, path) : Registry(path);
  });
}

Result<std::shared_ptr<const Registry>> Registry::current() {
  return guard([] { return SharedRegistry::instance().get(); });
}

Status Registry::update(const fs::path& path, const std::function<void(Registry&)>& change) {
  return guardVoid([&] {
    const fs::path named = fs::absolute(path);
    makeFolders(named, named.parent_path());
    trustedPath(named.parent_path(), "registry folder");
    const fs::path written = writtenPath(named);
    const RegistryLock lock(written);
    removeDeadWritersFiles(written);
    Registry registry = load(named).value();
    const Registry before = registry;
    change(registry);
    if (registry.sameEntries(before)) return;
    const std::string text = RegistryFormat::serialized(registry);
    if (text.size() > MaxFileSize) badFormat(named, "not written: it would be " + tooLarge(text.size()));
    replaceFile(written, text);
  });
}

bool Registry::sameEntries(const Registry& other) const {
  return std::is_permutation(classes_.begin(), classes_.end(), other.classes_.begin(), other.classes_.end()) &&
         std::is_permutation(interfaces_.begin(), interfaces_.end(), other.interfaces_.begin(),
                             other.interfaces_.end()) &&
         std::is_permutation(typeLibraries_.begin(), typeLibraries_.end(), other.typeLibraries_.begin(),
                             other.typeLibraries_.end());
}

void Registry::addServer(const TypeLibrary& typeLibrary, const std::string& library) {
  for (const CoClassInfo& c : typeLibrary.classes) {
    RegisteredClass entry{c.clsid, c.progId, c.name, library, "Apartment", typeLibrary.guid, {}};
    std::vector<const InterfaceInfo*> exposed{c.defaultInterface};
    exposed.insert(exposed.end(), c.implemented.begin(), c.implemented.end());
    for (const InterfaceInfo* info : exposed) {
      entry.interfaces.push_back(info->iid);
      replace(interfaces_, RegisteredInterface{*info, library}, [](const RegisteredInterface& i) { return i.info.iid; });
    }
    // A class is one entry under both its ProgID and its CLSID.
    std::erase_if(classes_, [&](const RegisteredClass& e) { return e.progId == c.progId || e.clsid == c.clsid; });
    classes_.push_back(std::move(entry));
  }
  replace(typeLibraries_,
          RegisteredTypeLibrary{typeLibrary.guid, typeLibrary.name, typeLibrary.major, typeLibrary.minor,
                                typeLibrary.references, library},
          [](const RegisteredTypeLibrary& t) { return t.guid; });
}

std::size_t Registry::removeServer(const std::string& library) {
  const std::size_t removed = std::erase_if(classes_, [&](const RegisteredClass& c) { return c.library == library; });
  std::erase_if(interfaces_, [&](const RegisteredInterface& i) { return i.library == library; });
  std::erase_if(typeLibraries_, [&](const RegisteredTypeLibrary& t) { return t.library == library; });
  return removed;
}

const RegisteredClass* Registry::findByProgId(std::string_view progId) const {
  auto it = std::find_if(classes_.begin(), classes_.end(), [&](const RegisteredClass& c) { return c.progId == progId; });
  return it == classes_.end() ? nullptr : &*it;
}

const RegisteredInterface* Registry::findInterface(std::string_view iid) const {
  auto it = std::find_if(interfaces_.begin(), interfaces_.end(),
                         [&](const RegisteredInterface& i) { return i.info.iid == iid; });
  return it == interfaces_.end() ? nullptr : &*it;
}

}  // namespace halmoret::automation

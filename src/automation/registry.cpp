#include <halmoret/automation/registry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include <halmoret/automation/file_trust.h>
#include "automation/atomic_replace_p.h"
#include "automation/file_trust_p.h"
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

std::size_t largest = Registry::MaxFileSize;  // setLargestFile()

std::string tooLarge(std::uintmax_t size) {
  return std::to_string(size) + " bytes, more than the " + std::to_string(largest) +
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
  if (static_cast<std::uintmax_t>(file.st_size) > largest) {
    ::close(fd);
    badFormat(path, "it is " + tooLarge(static_cast<std::uintmax_t>(file.st_size)));
  }
  std::string text(static_cast<std::size_t>(file.st_size) + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == text.size()) {
      if (text.size() > largest) break;
      text.resize(std::min(text.size() * 2, largest + 1));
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
  if (got > largest) badFormat(path, "it grew to more than " + std::to_string(largest) + " bytes while it was read");
  text.resize(got);
  return text;
}

}  // namespace

void setLargestFile(std::size_t size) { largest = size; }

std::optional<std::string> readRegistryFile(const fs::path& path, TrustedOwner owner) {
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw fileError(errno, "registry " + path.string());
  }
  if (!S_ISREG(file.st_mode)) badFormat(path, "not a regular file");
  if (owner == TrustedOwner::RootOnly) return readText(rootTrustedPath(path, "system registration"), path);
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

Result<std::vector<std::shared_ptr<const Registry>>> Registry::system(std::vector<std::string>* refused) {
  return guard([&] { return SystemRegistrations::instance().get(refused); });
}

Result<Registry::Found> Registry::find(std::string_view progId) {
  return guard([&] {
    std::shared_ptr<const Registry> user = SharedRegistry::instance().get();
    if (const RegisteredClass* entry = user->findByProgId(progId)) return Found{user, entry};
    for (const std::shared_ptr<const Registry>& installed : SystemRegistrations::instance().get(nullptr)) {
      const RegisteredClass* entry = installed->findByProgId(progId);
      if (entry && !user->findByClsid(entry->clsid)) return Found{installed, entry};
    }
    return Found{};
  });
}

// Writers of any version serialise on the lock file; one whose lock file
// was removed or replaced meanwhile may have shared the registry with a
// writer that locked the new one. So the new contents replace the registry
// only when this writer holds the lock file now at its name and the
// registry is still the file it read (every write renames a new file over
// it, whose inode may be an old one's again, so its times and size tell
// too); else the write starts over.
Status Registry::update(const fs::path& path, const std::function<void(Registry&)>& change) {
  return guardVoid([&] {
    const fs::path named = fs::absolute(path);
    makeFolders(named, named.parent_path());
    trustedPath(named.parent_path(), "registry folder");
    const fs::path written = writtenPath(named);
    const RegistryLock::Deadline deadline = RegistryLock::deadline();
    for (;;) {
      RegistryLock lock(written, deadline);
      removeDeadWritersFiles(written);
      const FileStamp version = FileStamp::of(written);
      Registry registry = load(named).value();
      const Registry before = registry;
      change(registry);
      if (registry.sameEntries(before)) return;
      const std::string text = RegistryFormat::serialized(registry);
      if (text.size() > largest) badFormat(named, "not written: it would be " + tooLarge(text.size()));
      if (replaceFile(written, text, [&] { return lock.holdsCurrent() && FileStamp::of(written).sameFile(version); })) return;
    }
  });
}

}  // namespace halmoret::automation

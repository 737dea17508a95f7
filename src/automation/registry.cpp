#include <halmoret/automation/registry.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "automation/change_count_p.h"
#include <halmoret/automation/file_trust.h>

namespace halmoret::automation {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Bumped when a reader of the old layout would misread the new one.
constexpr std::uint64_t FormatVersion = 1;

const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// The values of the variables the registry's location follows, "" for
// unset, as they were when the location was last worked out.
class LocationVariables {
 public:
  // Whether any changed since the last call, which records them.
  bool changed() {
    bool changed = false;
    for (std::size_t i = 0; i < std::size(Names); ++i) {
      const char* now = environment(Names[i]);
      if (values_[i] == (now ? now : "")) continue;
      values_[i] = now ? now : "";
      changed = true;
    }
    return changed;
  }

 private:
  static constexpr const char* Names[] = {"HALMORET_REGISTRY", "XDG_DATA_HOME", "HOME"};
  std::string values_[std::size(Names)];
};

// Reads one registry file; every complaint names the file and the place in it.
class Reader {
 public:
  explicit Reader(const fs::path& path) : path_(path) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw Error(errc::BadFileFormat, "Bad file format: registry " + path_.string() + ": " + what);
  }

  const json& field(const json& object, const char* key, json::value_t type, const std::string& where) const {
    auto it = object.find(key);
    if (it == object.end() || it->type() != type)
      fail(where + (where.empty() ? "" : ": ") + "\"" + key + "\" is missing or not " + kind(type));
    return *it;
  }
  std::string text(const json& object, const char* key, const std::string& where) const {
    return field(object, key, json::value_t::string, where).get<std::string>();
  }
  const json& array(const json& object, const char* key, const std::string& where) const {
    return field(object, key, json::value_t::array, where);
  }
  const json& object(const json& value, const std::string& where) const {
    if (!value.is_object()) fail(where + ": not an object");
    return value;
  }

  VarType type(const json& param, const std::string& where) const {
    const std::string name = text(param, "type", where);
    for (VarType t : {VarType::Empty, VarType::I2, VarType::I4, VarType::Bool, VarType::String, VarType::Object})
      if (name == typeName(t)) return t;
    fail(where + ": unknown type \"" + name + "\"");
  }

  int version(const json& library, const std::string& where, int& minor) const {
    const std::string v = text(library, "version", where);
    int major = 0;
    char dot = 0;
    std::istringstream in(v);
    if (!(in >> major >> dot >> minor) || dot != '.' || !in.eof() || major < 0 || minor < 0)
      fail(where + ": version \"" + v + "\" is not MAJOR.MINOR");
    return major;
  }

 private:
  static const char* kind(json::value_t type) {
    switch (type) {
      case json::value_t::string: return "a string";
      case json::value_t::array: return "an array";
      case json::value_t::boolean: return "true or false";
      case json::value_t::number_unsigned: return "a whole number";
      default: return "a number";
    }
  }
  const fs::path& path_;
};

std::string indexed(const char* list, std::size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

json toJson(const RegisteredClass& c) {
  return {{"clsid", c.clsid},          {"progId", c.progId},           {"name", c.name},
          {"library", c.library},      {"threading", c.threading},     {"typeLibrary", c.typeLibrary},
          {"interfaces", c.interfaces}};
}

json toJson(const RegisteredInterface& r) {
  json members = json::array();
  for (const MemberInfo& m : r.info.members) {
    json params = json::array();
    for (const ParamInfo& p : m.params) params.push_back({{"name", p.name}, {"type", typeName(p.type)}, {"byRef", p.byRef}});
    members.push_back({{"name", m.name}, {"params", params}});
  }
  return {{"iid", r.info.iid}, {"name", r.info.name}, {"library", r.library}, {"members", members}};
}

json toJson(const RegisteredTypeLibrary& t) {
  json refs = json::array();
  for (const LibraryRef& r : t.references) refs.push_back({{"name", r.name}, {"guid", r.guid}});
  return {{"guid", t.guid},
          {"name", t.name},
          {"version", std::to_string(t.major) + "." + std::to_string(t.minor)},
          {"library", t.library},
          {"references", refs}};
}

RegisteredClass readClass(const Reader& r, const json& j, const std::string& where) {
  r.object(j, where);
  RegisteredClass c{r.text(j, "clsid", where),     r.text(j, "progId", where),      r.text(j, "name", where),
                    r.text(j, "library", where),   r.text(j, "threading", where),   r.text(j, "typeLibrary", where),
                    {}};
  const json& ids = r.array(j, "interfaces", where);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (!ids[i].is_string()) r.fail(where + ": " + indexed("interfaces", i) + " is not a string");
    c.interfaces.push_back(ids[i].get<std::string>());
  }
  return c;
}

RegisteredInterface readInterface(const Reader& r, const json& j, const std::string& where) {
  r.object(j, where);
  RegisteredInterface out{{r.text(j, "name", where), r.text(j, "iid", where), {}}, r.text(j, "library", where)};
  const json& members = r.array(j, "members", where);
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::string mwhere = where + "." + indexed("members", i);
    r.object(members[i], mwhere);
    MemberInfo member{r.text(members[i], "name", mwhere), {}};
    const json& params = r.array(members[i], "params", mwhere);
    for (std::size_t k = 0; k < params.size(); ++k) {
      const std::string pwhere = mwhere + "." + indexed("params", k);
      r.object(params[k], pwhere);
      member.params.push_back({r.text(params[k], "name", pwhere), r.type(params[k], pwhere),
                               r.field(params[k], "byRef", json::value_t::boolean, pwhere).get<bool>()});
    }
    out.info.members.push_back(std::move(member));
  }
  return out;
}

RegisteredTypeLibrary readTypeLibrary(const Reader& r, const json& j, const std::string& where) {
  r.object(j, where);
  RegisteredTypeLibrary t{r.text(j, "guid", where), r.text(j, "name", where), 0, 0, {}, r.text(j, "library", where)};
  t.major = r.version(j, where, t.minor);
  const json& refs = r.array(j, "references", where);
  for (std::size_t i = 0; i < refs.size(); ++i) {
    const std::string rwhere = where + "." + indexed("references", i);
    r.object(refs[i], rwhere);
    t.references.push_back({r.text(refs[i], "name", rwhere), r.text(refs[i], "guid", rwhere)});
  }
  return t;
}

[[noreturn]] void writeFailed(const fs::path& path, const std::string& what) {
  throw Error(errc::PathFileAccess, "Can't write registry " + path.string() + ": " + what);
}

[[noreturn]] void writeFailed(const fs::path& path, int error) { writeFailed(path, std::strerror(error)); }

// Creates the missing folders of `folder` private to the user, as the XDG
// base directory rules ask (0700), so that the registry's own folders pass
// the trust checks whatever the umask.
void makeFolders(const fs::path& registry, const fs::path& folder) {
  if (folder.empty() || folder == folder.parent_path()) return;
  struct stat entry {};
  if (::stat(folder.c_str(), &entry) == 0) return;
  makeFolders(registry, folder.parent_path());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) writeFailed(registry, errno);
}

// Where a finished new registry is named just before its rename.
fs::path stagingFile(const fs::path& registry) {
  std::string name = registry.filename().string();
  // Inserted, not `"." + name`: GCC 12 warns falsely (-Wrestrict) on that.
  name.insert(0, 1, '.');
  return registry.parent_path() / (name + ".new");
}

// Orders every writer of one registry file: an exclusive flock on
// "<registry>.lock", held from before the read until after the rename. The
// lock file stays: removing it would let two writers lock two different files
// and leave readers watching a count no writer raises (change_count_p.h).
// A staging file found once the lock is held is a dead writer's, since no
// live one holds the lock: it goes.
class WriteLock {
 public:
  explicit WriteLock(const fs::path& registry) : registry_(registry), lock_(lockFileOf(registry)) {
    makeFolders(registry, registry.parent_path());
    trustedPath(registry.parent_path(), "registry folder");
    fd_ = ::open(lock_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) fail("its lock file " + lock_.string(), errno);
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) fail("cannot lock " + lock_.string(), errno);
    }
    if (const int error = prepareChangeCount(fd_)) fail("its lock file " + lock_.string(), error);
    if (::unlink(stagingFile(registry).c_str()) != 0 && errno != ENOENT) fail("", errno);
  }
  ~WriteLock() { ::close(fd_); }  // releases the lock
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  // Once a new registry is in place.
  void tellReaders() {
    if (const int error = raiseChangeCount(fd_))
      writeFailed(registry_, "the new registry is in place, but running programs may not see it: " + lock_.string() +
                                 ": " + std::strerror(error));
  }

 private:
  [[noreturn]] void fail(const std::string& what, int error) {
    if (fd_ >= 0) ::close(fd_);
    writeFailed(registry_, what.empty() ? std::strerror(error) : what + ": " + std::strerror(error));
  }

  fs::path registry_;
  fs::path lock_;
  int fd_ = -1;
};

void writeAll(int fd, const std::string& text, const fs::path& target) {
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) writeFailed(target, errno);
    written += static_cast<std::size_t>(n);
  }
}

// Replaces `target` with a file holding `text`; the caller holds the lock.
// The new file is written unnamed (O_TMPFILE), so a writer killed while
// writing leaves nothing behind, and gets the staging name only once
// complete, just before the rename. Where the file system has no unnamed
// files it is written under the staging name directly.
void replaceFile(const fs::path& target, const std::string& text) {
  const fs::path staging = stagingFile(target);
  bool named = false;
  int fd = ::open(target.parent_path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    named = true;
  }
  if (fd < 0) writeFailed(target, errno);
  int error = 0;
  try {
    writeAll(fd, text, target);
  } catch (...) {
    ::close(fd);
    if (named) ::unlink(staging.c_str());
    throw;
  }
  if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) error = errno;
  if (!error && !named) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, staging.c_str(), AT_SYMLINK_FOLLOW) != 0) error = errno;
  }
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(staging.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(staging.c_str());
    writeFailed(target, error);
  }
}

// What tells one version of a file from another without reading it.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  static FileStamp of(const fs::path& path) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0) return {};
    return {true, file.st_dev, file.st_ino, file.st_size, file.st_mtim};
  }
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

bool sameEntries(const Registry& a, const Registry& b) {
  return a.classes() == b.classes() && a.interfaces() == b.interfaces() && a.typeLibraries() == b.typeLibraries();
}

// The registry at defaultPath() as this process last read or wrote it, and
// what tells whether the file changed since: the writers' change count when
// its lock file can be mapped, else the file's stamp.
class SharedRegistry {
 public:
  static SharedRegistry& instance() {
    static SharedRegistry shared;
    return shared;
  }

  std::shared_ptr<const Registry> get() {
    const std::lock_guard<std::mutex> lock(mutex_);
    locate();
    if (cached_ && fresh()) return cached_;
    cached_.reset();  // a failed read is tried again at the next call
    Version version = now();
    cached_ = std::make_shared<const Registry>(Registry::load(path_).value());
    version_ = version;
    return cached_;
  }

  // A writer of `registry` that holds the writers' lock, with the registry
  // as the file now holds it: the next lookup need not read it again.
  void remember(const Registry& registry) {
    const std::lock_guard<std::mutex> lock(mutex_);
    locate();
    if (registry.path() != path_) return;
    version_ = now();
    cached_ = std::make_shared<const Registry>(registry);
  }

 private:
  struct Version {
    std::uint64_t count = 0;
    FileStamp stamp;
  };

  // Every lookup by ProgID comes here: the path is worked out again only
  // when a variable it follows changed.
  void locate() {
    if (location_.changed() || path_.empty()) {
      // Cleared first: when the variables name no usable path, every call says so.
      path_.clear();
      cached_.reset();
      count_.reset();
      path_ = Registry::defaultPath().value();
    }
  }
  // Taken before reading: a change during the read makes the next call read again.
  Version now() {
    if (!count_) count_ = ChangeCount::map(path_);
    if (count_) return {count_->value(), {}};
    return {0, FileStamp::of(path_)};
  }
  bool fresh() const {
    return count_ ? count_->value() == version_.count : FileStamp::of(path_) == version_.stamp;
  }

  std::mutex mutex_;
  LocationVariables location_;  // those path_ was worked out from
  fs::path path_;
  std::unique_ptr<ChangeCount> count_;
  Version version_;
  std::shared_ptr<const Registry> cached_;
};

template <class T, class Key>
void replace(std::vector<T>& list, T entry, Key key) {
  std::erase_if(list, [&](const T& e) { return key(e) == key(entry); });
  list.push_back(std::move(entry));
}

}  // namespace

Result<fs::path> Registry::defaultPath() {
  if (const char* file = environment("HALMORET_REGISTRY")) {
    if (!fs::path(file).is_absolute())
      return Error(errc::InvalidCall, std::string("registry ") + file +
                                          " (HALMORET_REGISTRY): the path is relative; only absolute paths are used");
    return fs::path(file);
  }
  // Relative XDG directories are to be ignored.
  if (const char* data = environment("XDG_DATA_HOME"); data && fs::path(data).is_absolute())
    return fs::path(data) / "halmoret" / "registry.json";
  if (const char* home = environment("HOME")) return fs::path(home) / ".local" / "share" / "halmoret" / "registry.json";
  return Error(errc::FileNotFound, "File not found: no registry, as neither HALMORET_REGISTRY, XDG_DATA_HOME nor HOME is set");
}

Result<Registry> Registry::load(const fs::path& path) {
  return guard([&] {
    Registry registry(path);
    const Reader r(path);
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0) {
      if (errno == ENOENT) return registry;
      throw fileError(errno, "registry " + path.string());
    }
    if (!S_ISREG(file.st_mode)) r.fail("not a regular file");
    const fs::path real = trustedPath(path, "registry");
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw fileError(errno, "registry " + path.string());
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int error = errno;
        ::close(fd);
        throw fileError(error, "registry " + path.string());
      }
      text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);

    json root;
    try {
      root = json::parse(text);
    } catch (const json::parse_error& e) {
      // Drop the library's "[json.exception.parse_error.101] " tag.
      const std::string what = e.what();
      const auto tag = what.find("] ");
      r.fail("not JSON: " + (tag == std::string::npos ? what : what.substr(tag + 2)));
    }
    if (!root.is_object()) r.fail("not a JSON object");
    const json& format = r.field(root, "format", json::value_t::number_unsigned, "");
    if (format.get<std::uint64_t>() != FormatVersion) r.fail("format " + format.dump() + " is not supported");
    const json& classes = r.array(root, "classes", "");
    for (std::size_t i = 0; i < classes.size(); ++i)
      registry.classes_.push_back(readClass(r, classes[i], indexed("classes", i)));
    const json& interfaces = r.array(root, "interfaces", "");
    for (std::size_t i = 0; i < interfaces.size(); ++i)
      registry.interfaces_.push_back(readInterface(r, interfaces[i], indexed("interfaces", i)));
    const json& libraries = r.array(root, "typeLibraries", "");
    for (std::size_t i = 0; i < libraries.size(); ++i)
      registry.typeLibraries_.push_back(readTypeLibrary(r, libraries[i], indexed("typeLibraries", i)));
    return registry;
  });
}

Result<std::shared_ptr<const Registry>> Registry::current() {
  return guard([] { return SharedRegistry::instance().get(); });
}

Status Registry::update(const fs::path& path, const std::function<void(Registry&)>& change) {
  return guardVoid([&] {
    WriteLock lock(fs::absolute(path));
    Registry registry = load(path).value();
    const Registry before = registry;
    change(registry);
    // An unchanged registry is not written again.
    if (!sameEntries(registry, before)) {
      replaceFile(fs::absolute(path), registry.serialized());
      lock.tellReaders();
    }
    SharedRegistry::instance().remember(registry);
  });
}

Status Registry::save() const {
  return guardVoid([&] {
    WriteLock lock(fs::absolute(path_));
    replaceFile(fs::absolute(path_), serialized());
    lock.tellReaders();
    SharedRegistry::instance().remember(*this);
  });
}

std::string Registry::serialized() const {
  json root{{"format", FormatVersion}, {"classes", json::array()}, {"interfaces", json::array()},
            {"typeLibraries", json::array()}};
  for (const RegisteredClass& c : classes_) root["classes"].push_back(toJson(c));
  for (const RegisteredInterface& i : interfaces_) root["interfaces"].push_back(toJson(i));
  for (const RegisteredTypeLibrary& t : typeLibraries_) root["typeLibraries"].push_back(toJson(t));
  return root.dump(2) + "\n";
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

const RegisteredTypeLibrary* Registry::findTypeLibrary(std::string_view guid) const {
  auto it = std::find_if(typeLibraries_.begin(), typeLibraries_.end(),
                         [&](const RegisteredTypeLibrary& t) { return t.guid == guid; });
  return it == typeLibraries_.end() ? nullptr : &*it;
}

}  // namespace halmoret::automation

/*
 * Loads shared libraries that provide object classes and calls their C entry points. Module::load
 * checks the file, opens it, compares the ABI version and looks up the four remaining entry points
 * before it keeps a Module, so the other methods call them without testing for null. Loaded
 * modules stay in a map for the life of the process, and callers get plain pointers they must not
 * delete. Entry points answer with a number and a text buffer, which are turned into errors naming
 * the module.
 */
#include <halmoret/automation/module.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <map>
#include <memory>

#include <halmoret/automation/file_trust.h>

namespace halmoret::automation {

// The module's entry points, found when it was loaded.
struct Module::Impl {
  // The path as the caller gave it, not the resolved one, so messages show the name the caller
  // knows.
  std::string path;
  RegisterServerFn register_ = nullptr;
  RegisterServerFn unregister_ = nullptr;
  GetClassObjectFn getClassObject = nullptr;
  CanUnloadNowFn canUnloadNow = nullptr;
};

Module::Module(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Does not close the library: no handle is kept, so code and objects from the module stay valid.
Module::~Module() = default;

const std::string& Module::path() const noexcept { return impl_->path; }

namespace {

Error moduleError(std::int32_t number, const std::string& path, const std::string& what) {
  return Error(number, "module " + path + ": " + what);
}

// Turns an entry point's answer into a Status.
Status answered(std::int32_t number, const char* text, const std::string& path) {
  if (number == 0) return Done{};
  // An empty text falls back to the standard description of the number, so the error still says
  // something when the module wrote nothing.
  return moduleError(number, path, *text ? text : std::string(standardDescription(number)));
}

template <class Fn>
Fn entry(void* handle, const char* name) {
  return reinterpret_cast<Fn>(::dlsym(handle, name));
}

}  // namespace

Result<Module*> Module::load(const std::string& path) {
  // Keyed by the path as given; a repeated load returns the same Module without checking the file
  // again. Refused modules are not stored, so a later load tries afresh.
  static std::map<std::string, std::unique_ptr<Module>> loaded;
  if (!std::filesystem::path(path).is_absolute())
    return moduleError(errc::InvalidCall, path, "the path is relative; only absolute paths are loaded");
  if (auto it = loaded.find(path); it != loaded.end()) return it->second.get();

  // Tested before the trust check and dlopen, so a missing file or a folder gets its own plain
  // error.
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) return fileError(errno, "module " + path);
  if (!S_ISREG(file.st_mode)) return moduleError(errc::BadFileFormat, path, "not a module: not a regular file");
  Result<std::filesystem::path> real = guard([&] { return trustedPath(path, "module"); });
  if (!real) return real.error();
  // Without this an unreadable file would be reported by dlopen as a bad file format instead of a
  // permission error.
  if (::access(real.value().c_str(), R_OK) != 0) return fileError(errno, "module " + path);
  // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a later call;
  // RTLD_LOCAL keeps the module's symbols from satisfying those of libraries loaded later.
  void* handle = ::dlopen(real.value().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    return moduleError(errc::BadFileFormat, path, std::string("cannot be loaded: ") + (why ? why : "unknown reason"));
  }
  // Closing is possible only on these paths, where nothing from the module has been handed out
  // yet.
  auto refuse = [&](const std::string& why) {
    ::dlclose(handle);
    return moduleError(errc::CannotCreate, path, why);
  };
  // Checked first: only a module of this runtime's ABI can be trusted to
  // mean by the other entry points what this runtime means.
  const auto abiVersion = entry<AbiVersionFn>(handle, AbiVersionEntry);
  if (!abiVersion)
    return refuse(std::string("no entry point ") + AbiVersionEntry + ": built for an older runtime than ABI version " +
                  std::to_string(RuntimeAbiVersion));
  if (const std::int32_t built = abiVersion(); built != RuntimeAbiVersion)
    return refuse("built for runtime ABI version " + std::to_string(built) + ", but this runtime is ABI version " +
                  std::to_string(RuntimeAbiVersion));

  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->register_ = entry<RegisterServerFn>(handle, RegisterServerEntry);
  impl->unregister_ = entry<RegisterServerFn>(handle, UnregisterServerEntry);
  impl->getClassObject = entry<GetClassObjectFn>(handle, GetClassObjectEntry);
  impl->canUnloadNow = entry<CanUnloadNowFn>(handle, CanUnloadNowEntry);
  // Checked in this order, and the first missing entry point is the one named in the error.
  const std::pair<bool, const char*> entries[] = {{impl->register_ != nullptr, RegisterServerEntry},
                                                  {impl->unregister_ != nullptr, UnregisterServerEntry},
                                                  {impl->getClassObject != nullptr, GetClassObjectEntry},
                                                  {impl->canUnloadNow != nullptr, CanUnloadNowEntry}};
  for (const auto& [found, name] : entries)
    if (!found) return refuse(std::string("no entry point ") + name);
  // Never closed: what the module handed out may outlive any one user.
  return loaded.emplace(path, std::unique_ptr<Module>(new Module(std::move(impl)))).first->second.get();
}

Status Module::registerServer() const {
  // Starts empty so that an entry point that writes no text is recognised by answered; the size
  // passed along is the limit the module must keep to, NUL included.
  char text[1024] = "";
  return answered(impl_->register_(text, sizeof text), text, impl_->path);
}

Status Module::unregisterServer() const {
  char text[1024] = "";
  return answered(impl_->unregister_(text, sizeof text), text, impl_->path);
}

Result<ObjectPtr> Module::createInstance(std::string_view clsid) const {
  char text[1024] = "";
  void* factory = nullptr;
  // A string_view need not end in a NUL, which the C entry point needs.
  const std::string id(clsid);
  const Status got = answered(impl_->getClassObject(id.c_str(), &factory, text, sizeof text), text, impl_->path);
  if (!got) return got.error();
  // A module may report success and still supply no factory; this turns that into an error instead
  // of a null dereference.
  if (!factory) return moduleError(errc::CannotCreate, impl_->path, "no class factory for " + id);
  // The cast relies on the module having stored a ClassFactory pointer of the same layout, which
  // the ABI version check in load stands for.
  Result<ObjectPtr> object = static_cast<ClassFactory*>(factory)->createInstance();
  // Keeps the factory's error number and adds the module's path to its description.
  if (!object) return moduleError(object.error().number(), impl_->path, object.error().description());
  return object;
}

bool Module::canUnloadNow() const { return impl_->canUnloadNow() != 0; }

}  // namespace halmoret::automation

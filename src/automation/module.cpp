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

namespace {

Error moduleError(std::int32_t number, const std::string& path, const std::string& what) {
  return Error(number, "module " + path + ": " + what);
}

// Turns an entry point's answer into a Status.
Status answered(std::int32_t number, const char* text, const std::string& path) {
  if (number == 0) return Done{};
  return moduleError(number, path, *text ? text : std::string(standardDescription(number)));
}

template <class Fn>
Fn entry(void* handle, const char* name) {
  return reinterpret_cast<Fn>(::dlsym(handle, name));
}

}  // namespace

Result<Module*> Module::load(const std::string& path) {
  static std::map<std::string, std::unique_ptr<Module>> loaded;
  if (!std::filesystem::path(path).is_absolute())
    return moduleError(errc::InvalidCall, path, "the path is relative; only absolute paths are loaded");
  if (auto it = loaded.find(path); it != loaded.end()) return it->second.get();

  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) return fileError(errno, "module " + path);
  if (!S_ISREG(file.st_mode)) return moduleError(errc::BadFileFormat, path, "not a module: not a regular file");
  Result<std::filesystem::path> real = guard([&] { return trustedPath(path, "module"); });
  if (!real) return real.error();
  if (::access(real.value().c_str(), R_OK) != 0) return fileError(errno, "module " + path);
  void* handle = ::dlopen(real.value().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    return moduleError(errc::BadFileFormat, path, std::string("cannot be loaded: ") + (why ? why : "unknown reason"));
  }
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

  std::unique_ptr<Module> module(new Module());
  module->path_ = path;
  module->register_ = entry<RegisterServerFn>(handle, RegisterServerEntry);
  module->unregister_ = entry<RegisterServerFn>(handle, UnregisterServerEntry);
  module->getClassObject_ = entry<GetClassObjectFn>(handle, GetClassObjectEntry);
  module->canUnloadNow_ = entry<CanUnloadNowFn>(handle, CanUnloadNowEntry);
  const std::pair<bool, const char*> entries[] = {{module->register_ != nullptr, RegisterServerEntry},
                                                  {module->unregister_ != nullptr, UnregisterServerEntry},
                                                  {module->getClassObject_ != nullptr, GetClassObjectEntry},
                                                  {module->canUnloadNow_ != nullptr, CanUnloadNowEntry}};
  for (const auto& [found, name] : entries)
    if (!found) return refuse(std::string("no entry point ") + name);
  // Never closed: what the module handed out may outlive any one user.
  return loaded.emplace(path, std::move(module)).first->second.get();
}

Status Module::registerServer() const {
  char text[1024] = "";
  return answered(register_(text, sizeof text), text, path_);
}

Status Module::unregisterServer() const {
  char text[1024] = "";
  return answered(unregister_(text, sizeof text), text, path_);
}

Result<ObjectPtr> Module::createInstance(std::string_view clsid) const {
  char text[1024] = "";
  void* factory = nullptr;
  const std::string id(clsid);
  const Status got = answered(getClassObject_(id.c_str(), &factory, text, sizeof text), text, path_);
  if (!got) return got.error();
  if (!factory) return moduleError(errc::CannotCreate, path_, "no class factory for " + id);
  Result<ObjectPtr> object = static_cast<ClassFactory*>(factory)->createInstance();
  if (!object) return moduleError(object.error().number(), path_, object.error().description());
  return object;
}

bool Module::canUnloadNow() const { return canUnloadNow_() != 0; }

}  // namespace halmoret::automation

/*
 * Carries out what a loadable module is asked to do: register and unregister its classes, hand out
 * their factories and say whether it is still in use. The server keeps one factory for each class
 * it was given, and all of them share one counter with the objects they create. Results leave as a
 * number, 0 for success, with the error's text copied into the caller's buffer.
 */
#include <halmoret/automation/server.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <filesystem>

#include <halmoret/automation/registry.h>

namespace halmoret::automation {

namespace {

// Text too long for the buffer is cut to leave room for the terminator: with size 8, a 20-byte
// description gives 7 bytes and a NUL. Without a buffer the number alone is returned.
std::int32_t report(const Error& error, char* text, std::size_t size) {
  if (text && size) {
    const std::string& d = error.description();
    const std::size_t n = std::min(d.size(), size - 1);
    std::memcpy(text, d.data(), n);
    text[n] = '\0';
  }
  return error.number();
}

template <class T>
std::int32_t answer(const Result<T>& result, char* text, std::size_t size) {
  if (result) {
    // Cleared so that a reused buffer does not still show an earlier failure.
    if (text && size) text[0] = '\0';
    return 0;
  }
  return report(result.error(), text, size);
}

// `anchor` is an address inside the module, from which dladdr() finds the file it was loaded from.
std::string modulePath(const void* anchor) {
  Dl_info info{};
  if (!::dladdr(anchor, &info) || !info.dli_fname || !*info.dli_fname)
    throw Error(errc::Internal, "Internal error: cannot tell which file this module was loaded from");
  // Links are resolved so that registering and unregistering arrive at the same string, whichever
  // name the module was loaded by.
  return std::filesystem::canonical(info.dli_fname).string();
}

// Counts the objects alive so that the module can tell whether it is in use.
// The count is shared with the objects, which may outlive the server.
using LiveCount = std::shared_ptr<std::atomic<long>>;

class Factory final : public ClassFactory {
 public:
  Factory(ClassInfo info, LiveCount live) : info_(std::move(info)), live_(std::move(live)) {}
  const std::string& clsid() const { return info_.clsid; }

  Result<ObjectPtr> createInstance() override {
    return guard([&] {
      ObjectPtr object = info_.create();
      if (!object) throw Error(errc::CannotCreate, "Can't create object: \"" + info_.progId + "\" gave none");
      // The caller's pointer shares ownership with a holder that counts.
      struct Holder {
        // The count goes up through the member, as the parameter `l` has been emptied by the move.
        Holder(ObjectPtr o, LiveCount l) : object(std::move(o)), live(std::move(l)) { ++*live; }
        Holder(const Holder&) = delete;
        ~Holder() { --*live; }
        ObjectPtr object;
        LiveCount live;
      };
      auto holder = std::make_shared<Holder>(object, live_);
      // The aliasing constructor gives a pointer to the object that owns the holder. Copies of it
      // leave the count alone; it drops when the last one goes.
      return ObjectPtr(holder, object.get());
    });
  }

 private:
  ClassInfo info_;
  LiveCount live_;
};

}  // namespace

struct Server::Impl {
  // Kept by reference, so the library must outlive the server.
  const TypeLibrary& typeLibrary;
  const void* anchor;
  LiveCount live;
  // Filled in the constructor and not resized later: getClassObject() hands out addresses of these
  // elements.
  std::vector<Factory> factories;
};

Server::Server(std::vector<ClassInfo> classes, const TypeLibrary& typeLibrary, const void* anchor)
    : impl_(new Impl{typeLibrary, anchor, std::make_shared<std::atomic<long>>(0), {}}) {
  for (ClassInfo& c : classes) impl_->factories.emplace_back(std::move(c), impl_->live);
}

Server::~Server() = default;

std::int32_t Server::registerServer(char* text, std::size_t size) {
  return answer(guardVoid([&] {
                  // Checked before the registry is touched, so a class that could not be created
                  // is not registered.
                  for (const CoClassInfo& c : impl_->typeLibrary.classes)
                    if (std::none_of(impl_->factories.begin(), impl_->factories.end(),
                                     [&](const Factory& f) { return f.clsid() == c.clsid; }))
                      throw Error(errc::Internal, "Internal error: class " + c.progId + " " + c.clsid +
                                                      " of the type library has no factory");
                  const std::string module = modulePath(impl_->anchor);
                  Registry::update(Registry::defaultPath().value(), [&](Registry& registry) {
                    registry.addServer(impl_->typeLibrary, module);
                  }).value();
                }),
                text, size);
}

std::int32_t Server::unregisterServer(char* text, std::size_t size) {
  return answer(guardVoid([&] {
                  // The path alone says what to remove, so it has to come out as it did at
                  // registration.
                  const std::string module = modulePath(impl_->anchor);
                  Registry::update(Registry::defaultPath().value(),
                                   [&](Registry& registry) { registry.removeServer(module); })
                      .value();
                }),
                text, size);
}

std::int32_t Server::getClassObject(const char* clsid, void** factory, char* text, std::size_t size) {
  if (!clsid || !factory) return report(Error(errc::InvalidCall), text, size);
  *factory = nullptr;
  // The pointer travels as void*, so the receiver must cast it back to exactly ClassFactory*. The
  // server keeps ownership.
  for (Factory& f : impl_->factories) {
    if (f.clsid() != clsid) continue;
    *factory = static_cast<ClassFactory*>(&f);
    return answer(Result<Done>(Done{}), text, size);
  }
  return report(Error(errc::CannotCreate, std::string("class ") + clsid + " is not offered by this module"), text,
                size);
}

// Must be called while an exception is being handled: otherwise current_exception() is null, which
// rethrow_exception() does not accept. Rethrowing inside guardVoid() turns the exception into an
// Error.
std::int32_t Server::reportCurrentException(char* text, std::size_t size) noexcept {
  const Status status = guardVoid([] { std::rethrow_exception(std::current_exception()); });
  return report(status.error(), text, size);
}

std::int32_t Server::canUnloadNow() const { return *impl_->live == 0 ? 1 : 0; }

}  // namespace halmoret::automation

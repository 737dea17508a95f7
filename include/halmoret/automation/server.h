#pragma once
/// \file
/// The five entry points of an in-process server module, and the macro that
/// writes them from the module's class entries and type library:
///
/// \code
///   HALMORET_SERVER(components::classes(), components::typeLibrary())
/// \endcode
///
/// The entry points have C linkage and plain C parameters. Each returns 0 on
/// success or an automation error number, and on failure writes a UTF-8
/// description, NUL-terminated and cut to `size`, into `text`:
///
/// \code
///   int32_t halmoret_register_server(char* text, size_t size);
///   int32_t halmoret_unregister_server(char* text, size_t size);
///   int32_t halmoret_get_class_object(const char* clsid, void** factory, char* text, size_t size);
///   int32_t halmoret_can_unload_now(void);  // 1 when none of its objects is alive, else 0
///   int32_t halmoret_abi_version(void);     // the RuntimeAbiVersion it was built with
/// \endcode
///
/// The factory handed out is an automation::ClassFactory*, owned by the
/// module and valid while it is loaded (modules stay loaded). Objects cross as
/// automation::ObjectPtr through that C++ interface: host and module are built
/// with the same compiler and standard library and share one runtime library,
/// so the process has one class table and one registry, whoever asks. The
/// loader refuses a module built for another RuntimeAbiVersion, or without
/// halmoret_abi_version (built before there was one).
///
/// Threads: the loader calls the entry points on the application's thread,
/// the only one the runtime is used from.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/class_table.h>
#include <halmoret/automation/type_library.h>

namespace halmoret::automation {

/// The version of the C++ interface that runtime and modules share (Object,
/// ObjectPtr, ClassFactory, Result, Error, the class table). Raise it with any
/// change to those that a module built before would misread.
inline constexpr std::int32_t RuntimeAbiVersion = 3;

inline constexpr const char* AbiVersionEntry = "halmoret_abi_version";              ///< its symbol name
inline constexpr const char* RegisterServerEntry = "halmoret_register_server";      ///< its symbol name
inline constexpr const char* UnregisterServerEntry = "halmoret_unregister_server";  ///< its symbol name
inline constexpr const char* GetClassObjectEntry = "halmoret_get_class_object";     ///< its symbol name
inline constexpr const char* CanUnloadNowEntry = "halmoret_can_unload_now";         ///< its symbol name

/// halmoret_register_server and halmoret_unregister_server.
using RegisterServerFn = std::int32_t (*)(char* text, std::size_t size);
/// halmoret_get_class_object.
using GetClassObjectFn = std::int32_t (*)(const char* clsid, void** factory, char* text, std::size_t size);
/// halmoret_can_unload_now.
using CanUnloadNowFn = std::int32_t (*)();
/// halmoret_abi_version.
using AbiVersionFn = std::int32_t (*)();

/// What halmoret_get_class_object hands out: it makes the objects of one
/// class. Owned by the module; not deleted through this interface.
class HALMORET_AUTOMATION_EXPORT ClassFactory {
 public:
  /// A new object, the caller's; or the class's error when creation fails.
  virtual Result<ObjectPtr> createInstance() = 0;

 protected:
  ~ClassFactory() = default;
};

/// What the entry points of one module do; HALMORET_SERVER keeps one per module.
class HALMORET_AUTOMATION_EXPORT Server {
 public:
  /// `anchor` is any address inside the module: registration records the
  /// module's own absolute path, found from it.
  Server(std::vector<ClassInfo> classes, const TypeLibrary& typeLibrary, const void* anchor);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  /// Writes the type library's classes, interfaces and the library itself to
  /// the registry (Registry::update: locked, and only when they are missing
  /// or different). Every class in the type library must have an entry.
  std::int32_t registerServer(char* text, std::size_t size);
  /// Removes what this module registered, and nothing else.
  std::int32_t unregisterServer(char* text, std::size_t size);
  /// The factory of class `clsid` into `*factory` (the Server's, valid while
  /// it lives); 429 with a description in `text` when the module has no
  /// such class, 5 for a NULL argument.
  std::int32_t getClassObject(const char* clsid, void** factory, char* text, std::size_t size);
  /// 1 when none of the objects the module created is alive, else 0.
  std::int32_t canUnloadNow() const;

  /// For HALMORET_SERVER's entry points, inside a `catch (...)`: the number of
  /// the exception being handled (its own for an automation::Error, 7 for
  /// std::bad_alloc, else 51), its description written into `text` as the
  /// entry points write theirs. Never throws.
  static std::int32_t reportCurrentException(char* text, std::size_t size) noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace halmoret::automation

/// Declares an entry point: C linkage, exported from the module.
#define HALMORET_SERVER_EXPORT extern "C" __attribute__((visibility("default")))

/// Defines the five entry points of a module from an expression giving its
/// classes (std::vector<ClassInfo>) and one giving its type library (a
/// const TypeLibrary&), each evaluated once, at the first call. Written once,
/// at namespace scope, in one file of the module. Each entry point turns
/// whatever its body throws (the module's class list or type library failing
/// to build, anything at all) into its error number and text: nothing
/// unwinds into the C caller.
#define HALMORET_SERVER(classesExpression, typeLibraryExpression)                                            \
  namespace {                                                                                                \
  const char halmoretServerAnchor = 0;                                                                       \
  ::halmoret::automation::Server& halmoretServer() {                                                         \
    static ::halmoret::automation::Server server((classesExpression), (typeLibraryExpression),              \
                                                 &halmoretServerAnchor);                                     \
    return server;                                                                                           \
  }                                                                                                          \
  }                                                                                                          \
  HALMORET_SERVER_EXPORT std::int32_t halmoret_register_server(char* text, std::size_t size) try {           \
    return halmoretServer().registerServer(text, size);                                                      \
  } catch (...) {                                                                                            \
    return ::halmoret::automation::Server::reportCurrentException(text, size);                               \
  }                                                                                                          \
  HALMORET_SERVER_EXPORT std::int32_t halmoret_unregister_server(char* text, std::size_t size) try {         \
    return halmoretServer().unregisterServer(text, size);                                                    \
  } catch (...) {                                                                                            \
    return ::halmoret::automation::Server::reportCurrentException(text, size);                               \
  }                                                                                                          \
  HALMORET_SERVER_EXPORT std::int32_t halmoret_get_class_object(const char* clsid, void** factory,          \
                                                                char* text, std::size_t size) try {         \
    return halmoretServer().getClassObject(clsid, factory, text, size);                                      \
  } catch (...) {                                                                                            \
    if (factory) *factory = nullptr;                                                                         \
    return ::halmoret::automation::Server::reportCurrentException(text, size);                               \
  }                                                                                                          \
  HALMORET_SERVER_EXPORT std::int32_t halmoret_can_unload_now() try {                                        \
    return halmoretServer().canUnloadNow();                                                                  \
  } catch (...) {                                                                                            \
    return 0; /* a module that cannot tell stays loaded */                                                   \
  }                                                                                                          \
  HALMORET_SERVER_EXPORT std::int32_t halmoret_abi_version() { return ::halmoret::automation::RuntimeAbiVersion; }

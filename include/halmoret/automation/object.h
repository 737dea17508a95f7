#pragma once
/// \file
/// An automation object: one or more dispatch interfaces, the first the
/// default, each member invoked by name with a list of arguments.
/// Objects live in ObjectPtr (reference counted); releasing the last reference
/// destroys the object, and the destructor holds its termination steps. An
/// object holds a reference to itself for the length of each call it serves,
/// so a host that releases it from inside that call (a callback of the
/// object's own) ends it only when the call returns.
///
/// Threads: one. Every call into the runtime is made on the application's
/// thread, the one that opened the application (forms::Application) or, in a
/// process without one, first called the runtime; invoke from any other
/// thread fails with errc::WrongThread (1000, "Called from a thread other
/// than the application's") and does nothing. Objects, variants holding them
/// and results are not handed to other threads.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/args.h>
#include <halmoret/automation/result.h>
#include <halmoret/automation/type_info.h>
#include <halmoret/automation/variant.h>

namespace halmoret::automation {

/// How deep calls into objects may be nested on the application's thread
/// (invokes, counting the event loops and control handlers run inside them):
/// the call one deeper fails with errc::OutOfStack (28) before it runs.
/// Enough for any host's own nesting, far from the stack's end.
inline constexpr int MaxNestedCalls = 64;

/// An automation object, invoked by name. Components derive from it and
/// describe their interfaces with implement(); hosts hold it in ObjectPtr.
class HALMORET_AUTOMATION_EXPORT Object : public std::enable_shared_from_this<Object> {
 public:
  /// An object that implements no interface yet.
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  /// The interfaces this object exposes, the default one first.
  std::vector<const InterfaceInfo*> interfaces() const;
  /// The interface named `nameOrIid` (its name or IID, exact); nullptr
  /// when the object does not implement it. The description is the type
  /// library's, valid while the object's module is loaded.
  const InterfaceInfo* findInterface(std::string_view nameOrIid) const;
  /// True when the object implements the interface named `nameOrIid`.
  bool supports(std::string_view nameOrIid) const { return findInterface(nameOrIid) != nullptr; }

  /// A member of the default interface, or else of the first implemented
  /// interface that has it. Fails with 438 when no interface has it, 450 for
  /// the wrong number of arguments, 13 when an argument cannot be converted
  /// to its parameter's type (or a by-reference one is not of that type),
  /// 6 when a number does not fit, 28 nested more than MaxNestedCalls deep,
  /// 1000 off the application's thread, or with the member's own error. The
  /// result's value is the caller's.
  [[nodiscard]] Result<Variant> invoke(std::string_view member, Args args);
  /// A member of one interface, named by its name or IID. Fails as above,
  /// and with 430 when the object does not implement that interface.
  [[nodiscard]] Result<Variant> invoke(std::string_view interfaceName, std::string_view member, Args args);

 protected:
  /// The body of one member. It receives arguments already checked against
  /// the member's description:
  /// right count, each converted to its declared type. A by-reference
  /// parameter given a caller's variable of that type writes through to it.
  using Method = std::function<Variant(Args&)>;

  /// Exposes `info` (the first call gives the default interface). Every member
  /// of the description must have a method, and every method a member.
  void implement(const InterfaceInfo& info, std::vector<std::pair<std::string, Method>> methods);

  /// The method that calls `member` of this object, each argument taken as
  /// the member's parameter type (std::int16_t, std::int32_t, Bool16,
  /// std::string, ObjectPtr) and its result, if any, returned:
  /// \code
  ///   implement(info, {{"frmObj_Navigate", bind(&Scannable::frmObj_Navigate)}});
  /// \endcode
  /// The arguments are already checked against the member's description, so
  /// taking them cannot fail.
  template <class Self, class R, class... P>
  Method bind(R (Self::*member)(P...));

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

namespace detail {

template <class T>
std::remove_cvref_t<T> argumentAs(const Arg& arg) {
  using V = std::remove_cvref_t<T>;
  const Variant& v = arg.get();
  if constexpr (std::is_same_v<V, std::int16_t>)
    return v.toI2();
  else if constexpr (std::is_same_v<V, std::int32_t>)
    return v.toI4();
  else if constexpr (std::is_same_v<V, Bool16>)
    return v.toBool();
  else if constexpr (std::is_same_v<V, std::string>)
    return v.toString();
  else if constexpr (std::is_same_v<V, ObjectPtr>)
    return v.toObject();
  else
    static_assert(sizeof(V) == 0, "a bound member takes no parameter of this type");
}

}  // namespace detail

template <class Self, class R, class... P>
Object::Method Object::bind(R (Self::*member)(P...)) {
  static_assert(std::is_base_of_v<Object, Self>);
  Self* self = static_cast<Self*>(this);
  return [self, member](Args& args) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      if constexpr (std::is_void_v<R>) {
        (self->*member)(detail::argumentAs<P>(args[I])...);
        return Variant();
      } else {
        return Variant((self->*member)(detail::argumentAs<P>(args[I])...));
      }
    }(std::index_sequence_for<P...>{});
  };
}

/// Calls a method that takes no arguments and returns nothing.
template <class F>
std::function<Variant(Args&)> noArgs(F&& f) {
  return [f = std::forward<F>(f)](Args&) mutable {
    f();
    return Variant();
  };
}

}  // namespace halmoret::automation

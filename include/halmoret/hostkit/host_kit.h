#pragma once
/// \file
/// Ready host components for a host to start from: the class-id utility
/// "Pindrel.clsClassID", the keyboard-event hub "Wexmoor.clsWexmoor" and the
/// sentence component "Interface.Sentence", registered in the process's class
/// table in one step, each method handing its call to the host's callback.
///
/// \code
///   halmoret::hostkit::HostKit kit({.VKPressed = [](const std::string& id) { select(); }});
///   auto keyboard = halmoret::automation::CreateObject("Halmoret.Scannable");
/// \endcode
///
/// The class-id utility answers from the process's class table and the
/// registry of modules (automation::ClsidFromProgId); a host gives it no
/// callback.
///
/// Threads: the kit is made and ended on the application's thread, and the
/// callbacks run on it, inside the keyboard's call (automation/object.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <halmoret/automation/args.h>
#include <halmoret/hostkit/hostkit_export.h>

namespace halmoret::hostkit {

/// What the host does on each call. Arguments arrive as the keyboard sent
/// them (by value the kind and version, by reference the rest). An empty
/// callback accepts the call; a callback that throws automation::Error fails
/// it, and the keyboard's operation that made the call ends with that error.
/// Anything else it throws (an int, a std::string, any std::exception) fails
/// the call with 51, the std::exception's what() as the text.
struct Callbacks {
  /// Told of every call first, GetClassID included, before it is handled;
  /// throwing automation::Error from it fails the call unhandled.
  std::function<void(std::string_view progId, std::string_view method, const automation::Args& args)> onCall = {};

  /// The hub's VKInit: a keyboard registers (kind 1, version "1.2.3.4. ").
  std::function<void(std::int16_t kind, const std::string& version, const std::string& classId)> VKInit = {};
  /// The hub's VKPressed: the user selected the highlighted key.
  std::function<void(const std::string& classId)> VKPressed = {};
  /// The hub's VKGoNext: the user asks for the next keyboard.
  std::function<void(const std::string& classId)> VKGoNext = {};
  /// The hub's VKRemoveMe: the user closed the keyboard's window.
  std::function<void(const std::string& classId)> VKRemoveMe = {};
  /// The sentence component's Communicate: a sentence to speak or show.
  std::function<void(const std::string& text, const std::string& classId)> Communicate = {};
};

/// The three components stay registered while a HostKit lives. A kit replaces
/// the classes registered under their ProgIDs before it, and its end removes
/// only what it registered: after kit B replaced kit A, A's end leaves B's
/// components working, and B's end leaves the ProgIDs unregistered.
/// Component objects that outlive the kit keep its callbacks.
/// Made, used and ended on the application's thread only.
class HALMORET_HOSTKIT_EXPORT HostKit {
 public:
  /// Registers the three components, calling `callbacks` (copied).
  explicit HostKit(Callbacks callbacks);
  /// Unregisters them.
  ~HostKit();
  HostKit(const HostKit&) = delete;
  HostKit& operator=(const HostKit&) = delete;

 private:
  std::shared_ptr<const Callbacks> callbacks_;
  std::vector<std::uint64_t> registrations_;  // automation::ClassTable::Registration, one per component
};

}  // namespace halmoret::hostkit

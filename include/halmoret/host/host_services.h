#pragma once
/// \file
/// Calls on the host's components. Each call creates a fresh object from its
/// ProgID, invokes its one method and releases the object at once; nothing is
/// cached. A component that cannot be created throws automation::Error
/// (CreateObject's: 429 when nothing is registered under the ProgID), and a
/// method that fails throws its own error (automation::Object::invoke), which
/// ends the calling operation.
///
/// Threads: on the application's thread only, as the whole runtime.

#include <string>
#include <string_view>

#include <halmoret/automation/variant.h>

namespace halmoret::host {

/// Class-identifier utility: the CLSID registered for `progId`, as a string.
std::string GetClassID(std::string_view progId);

/// Keyboard-event hub. The identity travels by reference, as the hub expects;
/// the keyboard's own copy is never changed by what the hub does with it.
/// VKInit(VKInitKind, VKInitVersion, classId): the keyboard registers.
void VKInit(const std::string& classId);
/// VKPressed(classId): the user selected the highlighted key.
void VKPressed(const std::string& classId);
/// VKGoNext(classId): the user asks for the next keyboard.
void VKGoNext(const std::string& classId);
/// VKRemoveMe(classId): the user closed the keyboard's window.
void VKRemoveMe(const std::string& classId);

/// One hub object, for an operation with steps between creating the hub and
/// calling it. Released when it goes out of scope.
class Hub {
 public:
  /// Creates the hub; throws CreateObject's error.
  Hub();
  void VKInit(const std::string& classId);      ///< as host::VKInit, on this hub
  void VKPressed(const std::string& classId);   ///< as host::VKPressed, on this hub
  void VKGoNext(const std::string& classId);    ///< as host::VKGoNext, on this hub
  void VKRemoveMe(const std::string& classId);  ///< as host::VKRemoveMe, on this hub

 private:
  void callWithIdentity(std::string_view method, const std::string& classId);
  automation::ObjectPtr object_;
};

/// Sentence component: `text` first, the identity second, both by reference.
void Communicate(const std::string& text, const std::string& classId);

}  // namespace halmoret::host

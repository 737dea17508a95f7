#pragma once
// Calls on the host's components. Each call creates a fresh object from its
// ProgID, invokes its one method and releases the object at once; nothing is
// cached. A component that cannot be created throws automation::Error
// (CreateObject's: 429 when nothing is registered under the ProgID), and a
// method that fails throws its own error (automation::Object::invoke), which
// ends the calling operation.

#include <string>
#include <string_view>

#include <halmoret/automation/variant.h>

namespace halmoret::host {

// Class-identifier utility: the CLSID registered for `progId`, as a string.
std::string GetClassID(std::string_view progId);

// Keyboard-event hub. The identity travels by reference, as the hub expects;
// the keyboard's own copy is never changed by what the hub does with it.
void VKInit(const std::string& classId);
void VKPressed(const std::string& classId);
void VKGoNext(const std::string& classId);
void VKRemoveMe(const std::string& classId);

// One hub object, for an operation with steps between creating the hub and
// calling it. Released when it goes out of scope.
class Hub {
 public:
  Hub();
  void VKInit(const std::string& classId);
  void VKPressed(const std::string& classId);
  void VKGoNext(const std::string& classId);
  void VKRemoveMe(const std::string& classId);

 private:
  void callWithIdentity(std::string_view method, const std::string& classId);
  automation::ObjectPtr object_;
};

// Sentence component: `text` first, the identity second, both by reference.
void Communicate(const std::string& text, const std::string& classId);

}  // namespace halmoret::host

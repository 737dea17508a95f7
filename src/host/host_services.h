#pragma once
// Calls on the host's components. Each call creates a fresh object from its
// ProgID, invokes its one method and releases the object at once; nothing is
// cached. A component that cannot be created, or a method that fails, throws
// automation::Error, which ends the calling operation.

#include <string>
#include <string_view>

namespace halmoret::host {

// Class-identifier utility: the CLSID registered for `progId`, as a string.
std::string GetClassID(std::string_view progId);

// Keyboard-event hub. The identity travels by reference, as the hub expects;
// the keyboard's own copy is never changed by what the hub does with it.
void VKInit(const std::string& classId);
void VKPressed(const std::string& classId);
void VKGoNext(const std::string& classId);
void VKRemoveMe(const std::string& classId);

// Sentence component: `text` first, the identity second, both by reference.
void Communicate(const std::string& text, const std::string& classId);

}  // namespace halmoret::host

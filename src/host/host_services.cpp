/*
 * Turns plain C++ calls into late-bound calls on automation objects created from their ProgIDs. A
 * Hub keeps one object for its lifetime, while the free functions of the same names make a
 * temporary Hub for a single call. GetClassID and Communicate go through callOnce instead. Each
 * result is unwrapped with value(), so a failure surfaces as an exception, even where the result
 * is unused.
 */
#include <halmoret/host/host_services.h>

#include <halmoret/automation/class_table.h>
#include <halmoret/host/host_interfaces.h>
#include <halmoret/host/progids.h>

namespace halmoret::host {

using automation::Arg;
using automation::Args;
using automation::Variant;

namespace {

// The object lives for this one call and is released on return.
Variant callOnce(const char* progId, std::string_view method, Args args) {
  automation::ObjectPtr component = automation::CreateObject(progId).value();
  return component->invoke(method, std::move(args)).value();
}

}  // namespace

Hub::Hub() : object_(automation::CreateObject(progid::Hub).value()) {}

void Hub::VKInit(const std::string& classId) {
  // A local copy, because the argument refers to a Variant that must outlive the call; whatever
  // the hub writes there is dropped on return.
  Variant identity = classId;
  object_->invoke("VKInit", {Arg::byValue(VKInitKind), Arg::byValue(VKInitVersion), Arg::byRef(identity)}).value();
}

void Hub::VKPressed(const std::string& classId) { callWithIdentity("VKPressed", classId); }
void Hub::VKGoNext(const std::string& classId) { callWithIdentity("VKGoNext", classId); }
void Hub::VKRemoveMe(const std::string& classId) { callWithIdentity("VKRemoveMe", classId); }

// The hub receives the identity by reference; a copy keeps the keyboard's
// own identity out of the hub's reach.
void Hub::callWithIdentity(std::string_view method, const std::string& classId) {
  Variant identity = classId;
  object_->invoke(method, {Arg::byRef(identity)}).value();
}

// The ProgID is copied into a string and passed by value, as the interface declares it.
std::string GetClassID(std::string_view progId) {
  return callOnce(progid::ClassIdUtility, "GetClassID", {Arg::byValue(std::string(progId))}).toString();
}

// The temporary Hub lives to the end of the statement, so its object is held throughout the call.
void VKInit(const std::string& classId) { Hub().VKInit(classId); }
void VKPressed(const std::string& classId) { Hub().VKPressed(classId); }
void VKGoNext(const std::string& classId) { Hub().VKGoNext(classId); }
void VKRemoveMe(const std::string& classId) { Hub().VKRemoveMe(classId); }

void Communicate(const std::string& text, const std::string& classId) {
  // Both copies must stay alive until callOnce returns, and changes made to them don't reach the
  // caller.
  Variant sentence = text;
  Variant identity = classId;
  callOnce(progid::Sentence, "Communicate", {Arg::byRef(sentence), Arg::byRef(identity)});
}

}  // namespace halmoret::host

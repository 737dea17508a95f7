/*
 * Offers a host's callbacks to scripts as three components: the class-id utility, the hub and the
 * sentence. Constructing a HostKit adds a factory for each to the process-wide class table, and
 * destroying it removes them again. A call on a component goes first to onCall, then to a handler
 * that converts the arguments and forwards them to the matching callback. All components share one
 * constant Callbacks object and keep it alive, so they may outlive the kit.
 */
#include <halmoret/hostkit/host_kit.h>

#include <utility>
#include <vector>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/object.h>
#include <halmoret/host/host_interfaces.h>
#include <halmoret/host/progids.h>

namespace halmoret::hostkit {

using namespace automation;

namespace {

using Shared = std::shared_ptr<const Callbacks>;

// One component: each member of `info` tells onCall, then runs its handler.
class Component final : public Object {
 public:
  using Handler = std::function<Variant(const Callbacks&, Args&)>;

  Component(const InterfaceInfo& info, const char* progId, Shared callbacks,
            std::vector<std::pair<std::string, Handler>> handlers) {
    std::vector<std::pair<std::string, Method>> methods;
    // Each wrapper holds its own share of the callbacks. progId is kept as a bare pointer, so it
    // must outlive the component. If onCall throws, the handler doesn't run.
    for (auto& [name, handler] : handlers)
      methods.emplace_back(name, [progId, callbacks, name = name, handler = std::move(handler)](Args& args) {
        if (callbacks->onCall) callbacks->onCall(progId, name, args);
        return handler(*callbacks, args);
      });
    implement(info, std::move(methods));
  }
};

std::string text(const Args& args, std::size_t i) { return args[i].get().toString(); }

// A handler that passes the identity, the one argument, to a hub callback.
Component::Handler withIdentity(std::function<void(const std::string&)> Callbacks::*callback) {
  // The member pointer picks the callback, which is looked up at each call; an unset one is
  // skipped and the call still succeeds with an empty Variant.
  return [callback](const Callbacks& c, Args& a) {
    if (c.*callback) (c.*callback)(text(a, 0));
    return Variant();
  };
}

// Answered by ClsidFromProgId, so onCall is the only callback involved.
ObjectPtr classIdUtility(const Shared& callbacks) {
  return std::make_shared<Component>(
      host::classIdInterface(), host::progid::ClassIdUtility, callbacks,
      std::vector<std::pair<std::string, Component::Handler>>{
          {"GetClassID", [](const Callbacks&, Args& a) { return Variant(ClsidFromProgId(text(a, 0)).value()); }}});
}

ObjectPtr hub(const Shared& callbacks) {
  return std::make_shared<Component>(
      host::hubInterface(), host::progid::Hub, callbacks,
      std::vector<std::pair<std::string, Component::Handler>>{
          {"VKInit",
           [](const Callbacks& c, Args& a) {
             // The arguments are converted only when the host set VKInit; otherwise they go
             // unread.
             if (c.VKInit) c.VKInit(a[0].get().toI2(), text(a, 1), text(a, 2));
             return Variant();
           }},
          {"VKPressed", withIdentity(&Callbacks::VKPressed)},
          {"VKGoNext", withIdentity(&Callbacks::VKGoNext)},
          {"VKRemoveMe", withIdentity(&Callbacks::VKRemoveMe)},
      });
}

ObjectPtr sentence(const Shared& callbacks) {
  return std::make_shared<Component>(
      host::sentenceInterface(), host::progid::Sentence, callbacks,
      std::vector<std::pair<std::string, Component::Handler>>{{"Communicate", [](const Callbacks& c, Args& a) {
                                                                 if (c.Communicate) c.Communicate(text(a, 0), text(a, 1));
                                                                 return Variant();
                                                               }}});
}

struct ComponentClass {
  const char* progId;
  const char* clsid;
  ObjectPtr (*create)(const Shared&);
};

// The order counts: the destructor pairs each row with the registration of the same index.
constexpr ComponentClass componentClasses[] = {
    {host::progid::ClassIdUtility, "{0B7E3F12-8C4A-4D61-A2F9-5E1B7C3D9A11}", classIdUtility},
    {host::progid::Hub, "{0B7E3F12-8C4A-4D61-A2F9-5E1B7C3D9A12}", hub},
    {host::progid::Sentence, "{0B7E3F12-8C4A-4D61-A2F9-5E1B7C3D9A13}", sentence},
};

}  // namespace

// Each factory captures the shared callbacks and not this, so it doesn't depend on the kit's
// address.
HostKit::HostKit(Callbacks callbacks) : callbacks_(std::make_shared<const Callbacks>(std::move(callbacks))) {
  for (const ComponentClass& c : componentClasses)
    registrations_.push_back(ClassTable::process().add(
        {c.progId, c.clsid, [create = c.create, shared = callbacks_] { return create(shared); }}));
}

HostKit::~HostKit() {
  for (std::size_t i = 0; i < registrations_.size(); ++i)
    ClassTable::process().remove(componentClasses[i].progId, registrations_[i]);
}

}  // namespace halmoret::hostkit

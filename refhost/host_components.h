#pragma once
// The reference host's three components, the host kit's (hostkit/host_kit.h)
// with a recording of every call: the class-id utility "Pindrel.clsClassID",
// the keyboard-event hub "Wexmoor.clsWexmoor" and the sentence component
// "Interface.Sentence", registered while a HostComponents lives. Every call
// they receive becomes a transcript line such as
//   host Wexmoor.clsWexmoor.VKInit(i2 1, s "1.2.3.4. ", &s "{...}")
// and each can be told to fail a method or to be missing.

#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halmoret::refhost {

struct HostCall {
  std::string progId;
  std::string method;
  std::vector<std::string> stringArgs;  // the string arguments, in order
  std::string line;                     // the transcript line
};

class HostComponents {
 public:
  static constexpr std::size_t KeepAll = std::numeric_limits<std::size_t>::max();

  // Keeps the last `kept` calls; a listener still hears every one.
  explicit HostComponents(std::size_t kept = KeepAll);
  ~HostComponents();
  HostComponents(const HostComponents&) = delete;
  HostComponents& operator=(const HostComponents&) = delete;

  // The calls kept, oldest first.
  const std::deque<HostCall>& calls() const;
  std::vector<std::string> lines() const;
  void clearCalls();
  // Called with each call as it arrives.
  void setListener(std::function<void(const HostCall&)> listener);

  // From now on `method` of `progId` records the call and then fails.
  void fail(std::string_view progId, std::string_view method);
  // From now on `progId` cannot be created.
  void setMissing(std::string_view progId);
  // Undoes fail() and setMissing().
  void restore();

  // Identities registered with VKInit and not yet removed with VKRemoveMe.
  const std::vector<std::string>& registeredKeyboards() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace halmoret::refhost

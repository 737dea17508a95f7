#include "refhost/scan_plan.h"

#include "host/progids.h"

namespace halmoret::refhost {

std::vector<ScanStep> scanRound(ScanMode mode) {
  const std::vector<ScanStep> items{{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  switch (mode) {
    case ScanMode::Item: return items;
    case ScanMode::Group: {
      std::vector<ScanStep> round{{1, 1}};
      round.insert(round.end(), items.begin(), items.end());
      return round;
    }
    case ScanMode::Directed:
    case ScanMode::Activate: return {};
  }
  return {};
}

std::string inWords(const HostCall& call, std::optional<ScanStep> highlighted) {
  const std::string& m = call.method;
  if (m == "GetClassID") return "identity asked for " + (call.stringArgs.empty() ? std::string() : call.stringArgs[0]);
  if (m == "VKInit") return "keyboard registered";
  if (m == "VKPressed") {
    if (!highlighted) return "selected the highlighted key";
    return std::string(highlighted->type == 1 ? "selected group " : "selected item ") + std::to_string(highlighted->id);
  }
  if (m == "VKGoNext") return "next keyboard requested";
  if (m == "VKRemoveMe") return "keyboard withdrew from the hub";
  if (m == "Communicate") return "sentence: " + (call.stringArgs.empty() ? std::string() : call.stringArgs[0]);
  return call.progId + "." + m;
}

}  // namespace halmoret::refhost

/*
 * Decides what is highlighted after each timer tick and what a press of the switch means, with no
 * timer or window of its own. tick() moves through the keys or the groups, and press() reads the
 * step last highlighted to enter a group or select. Both share next_, which indexes the keys in
 * item mode or inside a group and the groups otherwise, so it is reset whenever the list changes.
 * The remaining functions put modes and host calls into words.
 */
#include "refhost/scan_plan.h"

#include <halmoret/host/scan_vocabulary.h>

namespace halmoret::refhost {

namespace {

constexpr std::int16_t ItemStep = host::scan::Item;
constexpr std::int16_t GroupStep = host::scan::Group;
constexpr auto& Keys = host::scan::ScannedKeys;
constexpr auto& Groups = host::scan::Groups;

}  // namespace

ScanPlan::ScanPlan(ScanMode mode) : mode_(mode) {}

std::optional<ScanStep> ScanPlan::tick() {
  if (!scans()) return std::nullopt;
  // group_ is tested only for being set: whichever group was entered, the same Keys are scanned.
  if (mode_ == ScanMode::Item || group_) {
    if (next_ < Keys.size()) {
      highlighted_ = ScanStep{Keys[next_], ItemStep};
      // With four keys, say, item mode goes 0, 1, 2, 3, 0. Inside a group next_ is left at 4, so
      // the following tick fails the test above and leaves the group.
      next_ = mode_ == ScanMode::Item ? (next_ + 1) % Keys.size() : next_ + 1;
      return highlighted_;
    }
    group_.reset();  // a round of the group's keys without a press
    // Control falls through, so this same tick already highlights the first group and no tick
    // passes without a step.
    next_ = 0;
  }
  highlighted_ = ScanStep{Groups[next_], GroupStep};
  next_ = (next_ + 1) % Groups.size();
  return highlighted_;
}

PressEffect ScanPlan::press() {
  if (!scans()) return PressEffect::Select;
  // Before the first tick there is nothing to choose.
  if (!highlighted_) return PressEffect::Ignored;
  if (highlighted_->type == GroupStep) {
    group_ = highlighted_->id;
    // The first key is highlighted by the press itself, so next_ starts at 1 and the next tick
    // shows the second key.
    highlighted_ = ScanStep{Keys[0], ItemStep};
    next_ = 1;
    return PressEffect::EnterGroup;
  }
  // highlighted_ is kept: until the next tick, highlighted() still names the selected key, and
  // another press selects it again.
  group_.reset();
  next_ = 0;
  return PressEffect::Select;
}

const char* instructions(ScanMode mode) {
  switch (mode) {
    case ScanMode::Item:
      return "Item scanning: keys One to Four are highlighted in turn.\n"
             "Space or Enter selects the highlighted key; key One also sends the sentence.";
    case ScanMode::Group:
      return "Group scanning: the whole group is highlighted first.\n"
             "Space or Enter chooses the group; its keys are then highlighted one by one,\n"
             "and Space or Enter selects the highlighted key (key One also sends the sentence).\n"
             "A round of the keys with no press goes back to the group.";
    case ScanMode::Directed:
      return "Directed scanning: move the highlight with I (up), M (down), J (left), K (right).\n"
             "Space or Enter on key One sends the sentence; Space on the Next key asks for\n"
             "the next keyboard. Keys Two to Four do nothing in this mode.";
    case ScanMode::Activate:
      return "No scanning (Halmoret.Activate): click a key, or Tab to it and press Space.\n"
             "Key One sends the sentence; the other keys do nothing.";
  }
  return "";
}

// Methods not listed fall through to "progId.method", and a missing string argument gives empty
// text. An item step with id 3 turns VKPressed into "selected item 3".
std::string inWords(const HostCall& call, std::optional<ScanStep> highlighted) {
  const std::string& m = call.method;
  if (m == "GetClassID") return "identity asked for " + (call.stringArgs.empty() ? std::string() : call.stringArgs[0]);
  if (m == "VKInit") return "keyboard registered";
  if (m == "VKPressed") {
    if (!highlighted) return "a key was pressed";
    if (highlighted->type == GroupStep) return "a key was pressed while group " + std::to_string(highlighted->id) + " was highlighted";
    return "selected item " + std::to_string(highlighted->id);
  }
  if (m == "VKGoNext") return "next keyboard requested";
  if (m == "VKRemoveMe") return "keyboard withdrew from the hub";
  if (m == "Communicate") return "sentence: " + (call.stringArgs.empty() ? std::string() : call.stringArgs[0]);
  return call.progId + "." + m;
}

}  // namespace halmoret::refhost

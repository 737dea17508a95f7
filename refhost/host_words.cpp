/*
 * Turns a scan mode or a recorded host call into text for the host's window. Both functions depend
 * on their arguments alone and change nothing.
 */
#include "refhost/host_words.h"

#include <halmoret/core/scan_vocabulary.h>

namespace halmoret::refhost {

// The texts are string literals, so the pointer stays valid and the caller frees nothing.
const char* instructions(ScanMode mode) {
  switch (mode) {
    case ScanMode::Item:
      return "Item scanning: keys One to Four are highlighted in turn.\n"
             "Space or Enter selects the highlighted key; key One also sends the sentence.\n"
             "+ and - on this window: faster, slower.";
    case ScanMode::Group:
      return "Group scanning: the whole group is highlighted first.\n"
             "Space or Enter chooses the group; its keys are then highlighted one by one,\n"
             "and Space or Enter selects the highlighted key (key One also sends the sentence).\n"
             "A round of the keys with no press goes back to the group. + and -: faster, slower.";
    case ScanMode::Step:
      return "Step scanning with two switches: Space moves the highlight to the next key,\n"
             "Enter selects the highlighted key (key One also sends the sentence).";
    case ScanMode::Directed:
      return "Directed scanning: move the highlight with I (up), M (down), J (left), K (right).\n"
             "Space or Enter on key One sends the sentence; Space on the Next key asks for\n"
             "the next keyboard. Keys Two to Four do nothing in this mode.";
    case ScanMode::Activate:
      return "No scanning (Halmoret.Activate): click a key, or Tab to it and press Space.\n"
             "Key One sends the sentence; the other keys do nothing.";
  }
  // Reached only by a value that none of the cases names; with no default in the switch, a
  // compiler that checks enum switches can point out a mode without a text.
  return "";
}

// Goes by the method's name alone, whichever component heard it; a method not named here falls
// through to "progId.method". VKPressed also depends on `highlighted`: with a step of ID 3 that is
// not a group it gives "selected item 3", and with none it gives "a key was pressed".
std::string inWords(const HostCall& call, std::optional<hostkit::ScanStep> highlighted) {
  const std::string& m = call.method;
  // A call may have been recorded without a string argument; the sentence then ends after its
  // prefix instead of reading from an empty list.
  if (m == "GetClassID") return "identity asked for " + (call.stringArgs.empty() ? std::string() : call.stringArgs[0]);
  if (m == "VKInit") return "keyboard registered";
  if (m == "VKPressed") {
    if (!highlighted) return "a key was pressed";
    // A highlighted group is no single key, so the text says what was showing and does not claim a
    // selection.
    if (highlighted->nType == core::scan::Group)
      return "a key was pressed while group " + std::to_string(highlighted->ID) + " was highlighted";
    return "selected item " + std::to_string(highlighted->ID);
  }
  if (m == "VKGoNext") return "next keyboard requested";
  if (m == "VKRemoveMe") return "keyboard withdrew from the hub";
  if (m == "Communicate") return "sentence: " + (call.stringArgs.empty() ? std::string() : call.stringArgs[0]);
  return call.progId + "." + m;
}

}  // namespace halmoret::refhost

/*
 * Turns arguments into text for people to read, separated by commas, with '&' before each one
 * passed by reference.
 */
#include <halmoret/automation/args.h>

namespace halmoret::automation {

std::string Arg::describe() const {
  std::string text = get().describe();
  if (isByRef()) text.insert(0, 1, '&');
  return text;
}

std::string describe(const Args& args) {
  std::string out;
  for (const Arg& arg : args) {
    if (!out.empty()) out += ", ";
    out += arg.describe();
  }
  return out;
}

}  // namespace halmoret::automation

#include "automation/args.h"

namespace halmoret::automation {

std::string Arg::describe() const { return (isByRef() ? "&" : "") + get().describe(); }

std::string describe(const Args& args) {
  std::string out;
  for (const Arg& arg : args) {
    if (!out.empty()) out += ", ";
    out += arg.describe();
  }
  return out;
}

}  // namespace halmoret::automation

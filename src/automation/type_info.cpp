/*
 * Finds an interface's members by exact name and spells out their signatures as text.
 */
#include <halmoret/automation/type_info.h>

namespace halmoret::automation {

const MemberInfo* InterfaceInfo::find(std::string_view member) const {
  for (const MemberInfo& m : members)
    if (m.name == member) return &m;
  return nullptr;
}

// Gives, for example, Move(&x i4, y s), where & marks a parameter passed by reference.
std::string signature(const MemberInfo& member) {
  std::string out = member.name + "(";
  for (std::size_t i = 0; i < member.params.size(); ++i) {
    const ParamInfo& p = member.params[i];
    if (i) out += ", ";
    out += (p.byRef ? "&" : "") + p.name + " " + typeName(p.type);
  }
  return out + ")";
}

}  // namespace halmoret::automation

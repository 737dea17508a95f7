#pragma once
// Descriptions of dispatch interfaces: what a type library holds. Invoking a
// member by name checks the call against these, in one place (Object::invoke).

#include <string>
#include <string_view>
#include <vector>

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/variant.h>

namespace halmoret::automation {

struct ParamInfo {
  std::string name;
  VarType type;
  bool byRef = false;

  bool operator==(const ParamInfo&) const = default;
};

struct MemberInfo {
  std::string name;
  std::vector<ParamInfo> params;

  bool operator==(const MemberInfo&) const = default;
};

struct HALMORET_AUTOMATION_EXPORT InterfaceInfo {
  std::string name;
  std::string iid;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  std::vector<MemberInfo> members;

  // Exact, case-sensitive; nullptr when there is no such member.
  const MemberInfo* find(std::string_view member) const;

  bool operator==(const InterfaceInfo&) const = default;
};

// `Timer(ID i2, CLSID s, nType i2)`, `Navigate(&KeyCode i2)`
HALMORET_AUTOMATION_EXPORT std::string signature(const MemberInfo& member);

}  // namespace halmoret::automation

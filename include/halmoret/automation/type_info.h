#pragma once
/// \file
/// Descriptions of dispatch interfaces: what a type library holds. Invoking a
/// member by name checks the call against these, in one place (Object::invoke).
///
/// Threads: plain values, used on the application's thread as the whole
/// runtime.

#include <string>
#include <string_view>
#include <vector>

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/variant.h>

namespace halmoret::automation {

/// One parameter of a member.
struct ParamInfo {
  std::string name;    ///< "KeyCode"
  VarType type;        ///< the type an argument is converted to
  bool byRef = false;  ///< passed by reference: the callee may change the caller's variable

  bool operator==(const ParamInfo&) const = default;  ///< Equal in every member.
};

/// One member (method) of a dispatch interface.
struct MemberInfo {
  std::string name;               ///< "Timer"
  std::vector<ParamInfo> params;  ///< in call order

  bool operator==(const MemberInfo&) const = default;  ///< Equal in every member.
};

/// A dispatch interface: its names and its members.
struct HALMORET_AUTOMATION_EXPORT InterfaceInfo {
  std::string name;                 ///< "clsLindquay"
  std::string iid;  ///< "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  std::vector<MemberInfo> members;  ///< in the type library's order

  /// Exact, case-sensitive; nullptr when there is no such member.
  const MemberInfo* find(std::string_view member) const;

  bool operator==(const InterfaceInfo&) const = default;  ///< Equal in every member.
};

/// The member's signature as errors name it: `Timer(ID i2, CLSID s, nType i2)`,
/// `Navigate(&KeyCode i2)`.
HALMORET_AUTOMATION_EXPORT std::string signature(const MemberInfo& member);

}  // namespace halmoret::automation

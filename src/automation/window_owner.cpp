/*
 * Describes the interface that asks an object for its window's handle, built on first use.
 */
#include <halmoret/automation/window_owner.h>

namespace halmoret::automation {

const InterfaceInfo& windowOwnerInterface() {
  static const InterfaceInfo info{"WindowOwner", "{3F9D5C70-21A4-4E8B-B6D3-7A0C1E5F2B91}", {{"hWnd", {}}}};
  return info;
}

}  // namespace halmoret::automation

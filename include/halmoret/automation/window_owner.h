#pragma once
/// \file
/// The standard interface of an object that owns a window: a host asks it for
/// the window's native handle, to find the window among the process's own.

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/type_info.h>

namespace halmoret::automation {

/// hWnd() returns the native handle as an i4; fails with 91 when the
/// object's window is closed.
HALMORET_AUTOMATION_EXPORT const InterfaceInfo& windowOwnerInterface();

}  // namespace halmoret::automation

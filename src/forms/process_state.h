#pragma once
// Inside the kit: what belongs to the process rather than to one form. The kit
// is a shared library, so a host and the modules it loads share this: the host
// finds a module's forms by their native handles, and no widget is deleted
// while any handler runs.

#include <map>

#include "forms/form.h"

namespace halmoret::forms {

struct ProcessState {
  static ProcessState& get();

  std::map<WindowHandle, Form::Impl*> forms;
  // Never reused within a process, so a stale handle stays unknown.
  WindowHandle lastHandle = 0x10000;
  int handlersRunning = 0;
};

}  // namespace halmoret::forms

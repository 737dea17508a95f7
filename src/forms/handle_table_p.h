#pragma once
// Inside the kit: the table from native handles to forms, behind
// formFromHandle and the window-style functions. No host includes this.

#include "forms/form.h"

namespace halmoret::forms {

// A new handle for `form`, never given before in this process, so that a
// stale handle stays unknown.
WindowHandle registerHandle(Form::Impl& form);
void unregisterHandle(WindowHandle handle);
// nullptr for an unknown handle.
Form::Impl* formOfHandle(WindowHandle handle);
// Unloads every form of the process, as the application ends: a keyboard
// that outlives it finds its window closed instead of a deleted widget.
void unloadEveryForm();

}  // namespace halmoret::forms

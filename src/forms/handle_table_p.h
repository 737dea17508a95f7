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

}  // namespace halmoret::forms

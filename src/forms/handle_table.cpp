#include "forms/handle_table_p.h"

#include <map>
#include <vector>

#include "forms/form_p.h"

namespace halmoret::forms {

namespace {

// The kit is a shared library, so a host and the modules it loads share one
// table: the host finds a module's forms by their handles.
struct HandleTable {
  std::map<WindowHandle, Form::Impl*> forms;
  WindowHandle last = 0x10000;
};

HandleTable& table() {
  static HandleTable instance;
  return instance;
}

}  // namespace

WindowHandle registerHandle(Form::Impl& form) {
  HandleTable& t = table();
  t.last += 4;
  t.forms[t.last] = &form;
  return t.last;
}

void unregisterHandle(WindowHandle handle) { table().forms.erase(handle); }

Form::Impl* formOfHandle(WindowHandle handle) {
  const auto& forms = table().forms;
  const auto it = forms.find(handle);
  return it == forms.end() ? nullptr : it->second;
}

void unloadEveryForm() {
  std::vector<Form::Impl*> loaded;  // unloading takes a form out of the table
  for (const auto& [handle, form] : table().forms) loaded.push_back(form);
  for (Form::Impl* form : loaded) form->unload();
}

Form* formFromHandle(WindowHandle window) {
  Form::Impl* form = formOfHandle(window);
  return form ? form->form : nullptr;
}

}  // namespace halmoret::forms

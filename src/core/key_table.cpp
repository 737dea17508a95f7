#include "core/key_table.h"

namespace halmoret::core {

using automation::False;
using automation::True;

KeyTable standardKeys() {
  return {{
      {"frmAction1", "cmdAction1", 1, 1, 1, 1, False},
      {"frmAction2", "cmdAction2", 2, 1, 2, 1, False},
      {"frmAction3", "cmdAction3", 3, 1, 1, 2, False},
      {"frmAction4", "cmdAction4", 4, 1, 2, 2, False},
      {NextFrameName, NextButtonName, 5, 1, 1, 3, True},
      {NextFrameName, NextButtonName, 6, 1, 2, 3, True},
  }};
}

}  // namespace halmoret::core

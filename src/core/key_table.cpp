#include "core/key_table.h"

namespace halmoret::core {

using automation::False;
using automation::True;

KeyTable standardKeys() {
  return {{
      {ActionFrameNames[0], ActionButtonNames[0], 1, 1, 1, 1, False},
      {ActionFrameNames[1], ActionButtonNames[1], 2, 1, 2, 1, False},
      {ActionFrameNames[2], ActionButtonNames[2], 3, 1, 1, 2, False},
      {ActionFrameNames[3], ActionButtonNames[3], 4, 1, 2, 2, False},
      {NextFrameName, NextButtonName, 5, 1, 1, 3, True},
      {NextFrameName, NextButtonName, 6, 1, 2, 3, True},
  }};
}

}  // namespace halmoret::core

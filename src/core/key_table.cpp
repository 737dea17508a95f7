/*
 * Builds the table that scanning, the cursor and window sizing all read.
 */
#include "core/key_table.h"

#include <halmoret/core/scan_vocabulary.h>

namespace halmoret::core {

using automation::False;
using automation::True;
using scan::KeyGroup;
using scan::NextKeyNumbers;
using scan::ScannedKeys;

KeyTable standardKeys() {
  // Columns follow KeyInfo's field order. The fourth key, for example, sits at column 2, row 2.
  // Both Next entries name the same frame and button, so either scan number reaches it.
  return {{
      {ActionFrameNames[0], ActionButtonNames[0], ScannedKeys[0], KeyGroup, 1, 1, False},
      {ActionFrameNames[1], ActionButtonNames[1], ScannedKeys[1], KeyGroup, 2, 1, False},
      {ActionFrameNames[2], ActionButtonNames[2], ScannedKeys[2], KeyGroup, 1, 2, False},
      {ActionFrameNames[3], ActionButtonNames[3], ScannedKeys[3], KeyGroup, 2, 2, False},
      {NextFrameName, NextButtonName, NextKeyNumbers[0], KeyGroup, 1, 3, True},
      {NextFrameName, NextButtonName, NextKeyNumbers[1], KeyGroup, 2, 3, True},
  }};
}

}  // namespace halmoret::core

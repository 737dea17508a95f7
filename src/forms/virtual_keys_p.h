#pragma once
// Inside the kit: virtual-key codes (forms/virtual_keys.h) and Qt's key
// codes, both ways. No host includes this; the functions are exported for
// the scripted input and the kit's tests.

#include <cstdint>

#include <halmoret/forms/forms_export.h>
#include "forms/virtual_keys.h"

namespace halmoret::forms {

// The virtual-key code of Qt key `qtKey` (a Qt::Key value); `keypad` when the
// key came from the numeric keypad. 0 for a key that has no code. Shifted
// symbols of the US layout give the code of their key ('!' gives '1').
HALMORET_FORMS_EXPORT std::int16_t virtualKeyFromQt(int qtKey, bool keypad);

// The virtual-key code of a letter or digit key from its X11/Wayland key code
// (the evdev code + 8, as Qt's nativeScanCode gives it), for layouts whose
// letters are not Latin: on a Greek layout the key I still gives 73. 0 for
// other keys and for 0.
HALMORET_FORMS_EXPORT std::int16_t virtualKeyFromScanCode(std::uint32_t nativeScanCode);

// A Qt key (Qt::Key value) that produces `virtualKey`, and whether it is a
// keypad key; qtKey 0 when there is none.
struct QtKey {
  int qtKey = 0;
  bool keypad = false;
};
HALMORET_FORMS_EXPORT QtKey qtKeyFromVirtualKey(std::int16_t virtualKey);

}  // namespace halmoret::forms

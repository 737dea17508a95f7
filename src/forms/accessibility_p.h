#pragma once
// Inside the kit: how forms, frames and buttons appear to assistive
// technology (AT-SPI on Linux) beyond Qt's defaults. A form is a window named
// by its caption, its controls in reading order (frame, then its button); a button is a push button named by its whole caption, not
// showing while it lies outside the form; a frame is a panel named after the
// button it surrounds. Both are selected while the frame shows the form's
// highlight colour. No host includes this.

#include "forms/form.h"

namespace halmoret::forms {

class ButtonImpl;

// Once per process, with a Qt application running.
void installAccessibleFaces();

// The button was clicked (by the mouse, Space or Enter): assistive technology
// hears the key named as selected, as a change of the button's description
// and as a notification shown (AT-SPI: state-changed:showing), which is what
// Orca speaks.
void announceSelection(ButtonImpl& button);

// A frame's colour or the highlight colour changed. Once the event loop runs
// again, each key whose highlight is not what was last announced gets one
// event (AT-SPI: state-changed:selected) on its frame and its button, so
// that a scan step that repaints every frame announces only what it changed.
void highlightMayHaveChanged(Form::Impl& form);

}  // namespace halmoret::forms
